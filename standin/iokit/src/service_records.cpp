#include "wire.h"

#include "standin/process/registry.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/stat.h>

namespace standin::iokit {

std::filesystem::path ServicesDir()
{
    auto dir = RuntimeDir() / "services";
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::vector<ServiceRecord> ListServices()
{
    std::vector<ServiceRecord> services;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ServicesDir(), ec)) {
        if (entry.path().extension() != ".svc")
            continue;
        std::ifstream in(entry.path());
        ServiceRecord record;
        std::string line;
        try {
            while (std::getline(in, line)) {
                auto eq = line.find('=');
                if (eq == std::string::npos)
                    continue;
                std::string key = line.substr(0, eq), value = line.substr(eq + 1);
                if (key == "class")
                    record.class_name = value;
                else if (key == "pid")
                    record.pid = pid_t(std::stol(value));
                else if (key == "id")
                    record.id = UInt32(std::stoul(value));
            }
        } catch (const std::exception&) {
            continue;
        }
        bool alive = record.pid > 0 && (kill(record.pid, 0) == 0 || errno == EPERM);
        if (alive && record.id != 0 && !record.class_name.empty())
            services.push_back(record);
    }
    std::sort(services.begin(), services.end(),
              [](const auto& a, const auto& b) { return std::tie(a.pid, a.id) < std::tie(b.pid, b.id); });
    return services;
}

}

/*
 * Reads the service records that publishers leave as files. ServicesDir creates the folder when it
 * is missing. ListServices parses each .svc key=value file, skips files that fail to parse,
 * records whose process is not running, whose id is 0 or whose class is empty, and sorts the rest
 * by (pid, id).
 */
#include "wire.h"

#include "standin/process/registry.h"

#include <algorithm>
#include <sys/stat.h>

namespace standin::iokit {

std::filesystem::path ServicesDir()
{
    auto dir = RuntimeDir() / "services";
    // A mkdir error, such as the folder already existing, is ignored.
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::vector<ServiceRecord> ListServices()
{
    std::vector<ServiceRecord> services;
    std::error_code ec;
    // With an error code, a missing or unreadable folder gives an empty list rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(ServicesDir(), ec)) {
        if (entry.path().extension() != ".svc")
            continue;
        auto fields = standin::ReadKeyValueFile(entry.path());
        if (!fields)
            continue;
        ServiceRecord record;
        try {
            // A missing key reads as an empty string, which leaves the default pid or id in place.
            record.class_name = (*fields)["class"];
            if (auto& pid = (*fields)["pid"]; !pid.empty())
                record.pid = pid_t(std::stol(pid));
            if (auto& id = (*fields)["id"]; !id.empty())
                record.id = UInt32(std::stoul(id));
        } catch (const std::exception&) {
            continue;
        }
        // Records left behind by processes that have ended are not returned.
        bool alive = standin::IsProcessAlive(record.pid);
        if (alive && record.id != 0 && !record.class_name.empty())
            services.push_back(record);
    }
    // Sorting gives callers the same order on every listing.
    std::sort(services.begin(), services.end(),
              [](const auto& a, const auto& b) { return std::tie(a.pid, a.id) < std::tie(b.pid, b.id); });
    return services;
}

}

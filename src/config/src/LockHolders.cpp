#include "LockHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

std::optional<std::vector<pid_t>> FlockHolders(dev_t device, ino_t inode)
{
    // A line: "1: FLOCK  ADVISORY  WRITE 1234 fe:00:56789 0 EOF"; a waiter's has "->" after the
    // number. The device is the major and minor number in hexadecimal, the inode in decimal.
    std::ifstream table("/proc/locks");
    if (!table)
        return std::nullopt;
    std::vector<pid_t> holders;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, type;
        fields >> number >> type;
        if (type != "FLOCK")
            continue;
        std::string previous, field;
        while (fields >> field && std::count(field.begin(), field.end(), ':') != 2)
            previous = field;
        unsigned major = 0, minor = 0;
        std::uintmax_t node = 0;
        if (std::sscanf(field.c_str(), "%x:%x:%" SCNuMAX, &major, &minor, &node) != 3)
            continue;
        if (major != ::major(device) || minor != ::minor(device) || node != std::uintmax_t(inode))
            continue;
        try {
            holders.push_back(pid_t(std::stol(previous)));
        } catch (const std::exception&) {
            holders.push_back(0);
        }
    }
    if (table.bad())
        return std::nullopt;
    return holders;
}

std::optional<bool> ProcessRunsFor(pid_t process, uid_t user)
{
    if (process <= 0)
        return std::nullopt;
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0)
            continue;
        // Real, effective, saved and file-system uid.
        std::istringstream fields(line.substr(4));
        std::uintmax_t real = 0, effective = 0;
        if (!(fields >> real >> effective))
            return std::nullopt;
        return real == user || effective == user;
    }
    return std::nullopt;
}

std::optional<bool> ProcessHasFileOpen(pid_t process, dev_t device, ino_t inode)
{
    if (process <= 0)
        return std::nullopt;
    const std::string folder = "/proc/" + std::to_string(process) + "/fd";
    const int listing = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> descriptors(::fdopendir(listing), ::closedir);
    if (!descriptors) {
        ::close(listing);
        return std::nullopt;
    }
    while (const dirent* entry = ::readdir(descriptors.get())) {
        // Each entry stands for the open file itself, whatever its name in a folder now.
        struct stat file {};
        if (entry->d_name[0] != '.' && ::fstatat(listing, entry->d_name, &file, 0) == 0 && file.st_dev == device
            && file.st_ino == inode)
            return true;
    }
    return false;
}

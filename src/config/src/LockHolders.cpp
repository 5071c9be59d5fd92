#include "LockHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The taker's number in a line of the lock table that holds a flock lock on that file. A line:
// "1: FLOCK  ADVISORY  WRITE 1234 fe:00:56789 0 EOF"; a waiter's has "->" after the number. The
// device is the major and minor number in hexadecimal, the inode in decimal.
std::optional<pid_t> FlockTaker(const std::string& line, dev_t device, ino_t inode)
{
    std::istringstream fields(line);
    std::string number, type;
    fields >> number >> type;
    if (type != "FLOCK")
        return std::nullopt;
    std::string previous, field;
    while (fields >> field && std::count(field.begin(), field.end(), ':') != 2)
        previous = field;
    unsigned major = 0, minor = 0;
    std::uintmax_t node = 0;
    if (std::sscanf(field.c_str(), "%x:%x:%" SCNuMAX, &major, &minor, &node) != 3)
        return std::nullopt;
    if (major != ::major(device) || minor != ::minor(device) || node != std::uintmax_t(inode))
        return std::nullopt;
    try {
        return pid_t(std::stol(previous));
    } catch (const std::exception&) {
        return 0;
    }
}

}

std::optional<std::vector<pid_t>> FlockHolders(dev_t device, ino_t inode)
{
    std::ifstream table("/proc/locks");
    if (!table)
        return std::nullopt;
    std::vector<pid_t> holders;
    std::string line;
    while (std::getline(table, line))
        if (const auto taker = FlockTaker(line, device, inode))
            holders.push_back(*taker);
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

std::optional<bool> ProcessHoldsFlock(pid_t process, dev_t device, ino_t inode)
{
    if (process <= 0)
        return std::nullopt;
    const std::string folder = "/proc/" + std::to_string(process) + "/fdinfo";
    const int listing = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> descriptors(::fdopendir(listing), ::closedir);
    if (!descriptors) {
        ::close(listing);
        return std::nullopt;
    }
    // Each descriptor's information ends with the locks held through it, as lines of the lock
    // table after "lock:". Only the kernel's own text is read: no file is looked at through it.
    constexpr std::string_view kLock = "lock:";
    while (const dirent* entry = ::readdir(descriptors.get())) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream information(folder + "/" + entry->d_name);
        std::string line;
        while (std::getline(information, line))
            if (line.rfind(kLock, 0) == 0 && FlockTaker(line.substr(kLock.size()), device, inode))
                return true;
    }
    return false;
}

#include "LockLeftovers.h"

#include "LockHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kPrefix = ".~lock-";

// The process of a swap name; nothing for any other name.
std::optional<pid_t> SwapperOf(std::string_view name)
{
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    name.remove_prefix(kPrefix.size());
    const auto number = [](std::string_view text, auto& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() ? std::size_t(end - text.data()) : 0;
    };
    pid_t process = 0;
    unsigned attempt = 0;
    const std::size_t digits = number(name, process);
    if (digits == 0 || process <= 0 || digits >= name.size() || name[digits] != '-')
        return std::nullopt;
    name.remove_prefix(digits + 1);
    if (name.empty() || number(name, attempt) != name.size())
        return std::nullopt;
    return process;
}

}

std::string SwapName(unsigned attempt)
{
    return std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

void RemoveSwapLeftovers(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing), ::closedir);
    if (!entries) {
        ::close(listing);
        return;
    }
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::optional<pid_t> swapper = SwapperOf(entry->d_name);
        if (!swapper)
            continue;
        // A window of this user's may be in the middle of its swap; this process is not. A number
        // given again to a process of this user's keeps its leftover until that process ends.
        if (*swapper != ::getpid() && ProcessRunsFor(*swapper, ::geteuid()).value_or(false))
            continue;
        struct stat file {};
        if (::fstatat(listing, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode)
            && file.st_uid == ::geteuid())
            left.emplace_back(entry->d_name);
    }
    for (const std::string& name : left)
        ::unlinkat(listing, name.c_str(), 0);
}

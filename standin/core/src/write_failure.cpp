#include "standin/core/write_failure.h"

#include <filesystem>
#include <mutex>
#include <map>

namespace standin {
namespace {

std::mutex guard;
// Each armed folder with the writes still to let through.
std::map<std::filesystem::path, unsigned>& Armed()
{
    static std::map<std::filesystem::path, unsigned> folders;
    return folders;
}

std::filesystem::path Normal(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path made = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    return error ? folder.lexically_normal() : made;
}

}

void FailNextWriteInto(const std::string& folder) { FailWriteIntoAfter(folder, 0); }

void FailWriteIntoAfter(const std::string& folder, unsigned passing)
{
    std::lock_guard lock(guard);
    Armed()[Normal(folder)] = passing;
}

void ClearWriteFailures()
{
    std::lock_guard lock(guard);
    Armed().clear();
}

bool TakeWriteFailure(const std::string& path)
{
    std::lock_guard lock(guard);
    if (Armed().empty())
        return false;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const auto armed = Armed().find(Normal(parent.empty() ? "." : parent));
    if (armed == Armed().end())
        return false;
    if (armed->second > 0) {
        --armed->second;
        return false;
    }
    Armed().erase(armed);
    return true;
}

}

#include "standin/core/write_failure.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace standin {
namespace {

std::mutex guard;
std::set<std::filesystem::path>& Armed()
{
    static std::set<std::filesystem::path> folders;
    return folders;
}

std::filesystem::path Normal(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path made = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    return error ? folder.lexically_normal() : made;
}

}

void FailNextWriteInto(const std::string& folder)
{
    std::lock_guard lock(guard);
    Armed().insert(Normal(folder));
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
    return Armed().erase(Normal(parent.empty() ? "." : parent)) > 0;
}

}

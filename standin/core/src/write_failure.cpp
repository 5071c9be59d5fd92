/*
 * Injects failures per folder: an armed folder lets a set number of write or put checks pass, then
 * answers true once and is disarmed. Paths are made absolute and weakly canonical, so differently
 * spelled paths to one folder meet in one entry. Both maps share one mutex.
 */
#include "standin/core/write_failure.h"

#include <filesystem>
#include <mutex>
#include <map>

namespace standin {
namespace {

std::mutex guard;
// Each armed folder with the writes or puts still to let through.
using ArmedFolders = std::map<std::filesystem::path, unsigned>;

ArmedFolders& Writes()
{
    static ArmedFolders folders;
    return folders;
}

ArmedFolders& Puts()
{
    static ArmedFolders folders;
    return folders;
}

std::filesystem::path Normal(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path made = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    // Falls back to lexical normalization when either resolution step reports an error.
    return error ? folder.lexically_normal() : made;
}

void Arm(ArmedFolders& armed, const std::string& folder, unsigned passing)
{
    std::lock_guard lock(guard);
    armed[Normal(folder)] = passing;
}

bool Take(ArmedFolders& armed, const std::string& path)
{
    std::lock_guard lock(guard);
    // With nothing armed, the path is not normalized at all.
    if (armed.empty())
        return false;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const auto found = armed.find(Normal(parent.empty() ? "." : parent));
    if (found == armed.end())
        return false;
    // Armed with passing 2, the first two checks return false, and the third returns true and
    // erases the entry.
    if (found->second > 0) {
        --found->second;
        return false;
    }
    armed.erase(found);
    return true;
}

}

void FailNextWriteInto(const std::string& folder) { FailWriteIntoAfter(folder, 0); }

void FailWriteIntoAfter(const std::string& folder, unsigned passing) { Arm(Writes(), folder, passing); }

void FailPutIntoAfter(const std::string& folder, unsigned passing) { Arm(Puts(), folder, passing); }

void ClearWriteFailures()
{
    std::lock_guard lock(guard);
    Writes().clear();
    Puts().clear();
}

bool TakeWriteFailure(const std::string& path) { return Take(Writes(), path); }

bool TakePutFailure(const std::string& path) { return Take(Puts(), path); }

}

/*
 * Lists a folder's save temporaries on first request and keeps that listing in one process-wide
 * map, keyed by folder and guarded by a mutex. TakeSaveLeftovers gets the listing through
 * ListLeftovers, which groups names by the target that TargetOfTemporary recovers. It then removes
 * that target's group, so later calls for the same target answer empty until the folder's identity
 * changes.
 */
#include "save_leftovers.h"

#include "standin/core/replace_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>

namespace standin::detail {
namespace {

// A folder is known by its path and its identity, so that a new folder at a path once used (or an
// old inode number given to another folder) is listed anew.
struct FolderKey {
    std::string path;
    dev_t device;
    ino_t inode;
    bool operator<(const FolderKey& other) const
    {
        return std::tie(path, device, inode) < std::tie(other.path, other.device, other.inode);
    }
};

using LeftoversByTarget = std::map<std::string, std::vector<std::string>>;

}

std::string TargetOfTemporary(const std::string& name)
{
    const std::string suffix = ".tmp";
    if (name.size() < 1 + suffix.size() || name[0] != '~')
        return {};
    // For "~a.b.123.tmp" the search starts just before ".tmp" and finds the dot before 123, so the
    // target is "a.b": dots inside a target are kept because the last dot before the suffix is
    // taken.
    const std::size_t dot = name.rfind('.', name.size() - suffix.size() - 1);
    if (dot == std::string::npos || dot < 1)
        return {};
    std::string target = name.substr(1, dot - 1);
    // Only digits may lie between that dot and the suffix, so "~a.x.tmp" yields an empty target.
    return !target.empty() && IsSaveTemporaryOf(target, name) ? target : std::string();
}

namespace {

LeftoversByTarget ListLeftovers(const std::filesystem::path& folder)
{
    LeftoversByTarget found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    // Entries such as "." and ".." have no leading '~' and are skipped by TargetOfTemporary.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (std::string target = TargetOfTemporary(name); !target.empty())
            found[target].push_back(name);
    }
    ::closedir(dir);
    return found;
}

struct Listed {
    std::mutex mutex;
    std::map<FolderKey, LeftoversByTarget> folders;
};

// Never destroyed: a save may run from another object's destructor as the process exits.
Listed& ListedFolders()
{
    static Listed* listed = new Listed;
    return *listed;
}

}

std::vector<std::string> TakeSaveLeftovers(const std::filesystem::path& folder, const std::string& target_name)
{
    struct stat identity {};
    // A folder that cannot be stat'ed gives no leftovers and leaves no entry in the map.
    if (::stat(folder.c_str(), &identity) != 0)
        return {};
    const FolderKey key { folder.string(), identity.st_dev, identity.st_ino };
    Listed& listed = ListedFolders();
    const std::lock_guard<std::mutex> lock(listed.mutex);
    auto known = listed.folders.find(key);
    // The listing happens under the lock, so two threads saving into a new folder do not both list
    // it.
    if (known == listed.folders.end())
        known = listed.folders.emplace(key, ListLeftovers(folder)).first;
    auto leftovers = known->second.find(target_name);
    if (leftovers == known->second.end())
        return {};
    // Moving the names out and erasing the entry means the next save of this target in this folder
    // gets nothing.
    std::vector<std::string> names = std::move(leftovers->second);
    known->second.erase(leftovers);
    return names;
}

}

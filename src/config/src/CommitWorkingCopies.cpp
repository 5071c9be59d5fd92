#include "config/CommitWorkingCopies.h"

#include <standin/core/read_file.h>
#include <standin/core/replace_file.h>

#include <cstdio>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkingCopy = "~temp";
// Menu files, palettes, "~icon" pictures: the largest kind a set holds.
constexpr std::size_t kMostCommittedBytes = standin::kMostPictureBytes;
constexpr mode_t kNewFileMode = 0600;

void Report(const fs::path& target, const std::string& why)
{
    std::fprintf(stderr, "Trelvo orbimenu: could not save \"%s\": %s\n", target.c_str(), why.c_str());
}

bool Hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

fs::file_status StatusOf(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error);
}

// A real folder, not a link to one.
bool IsFolder(const fs::path& path) { return fs::is_directory(StatusOf(path)); }

// Entries of a folder that are not folders (a link counts by what it names: a link to a folder is
// left alone, like a folder), names beginning with "." left out.
std::vector<std::string> PlainEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (Hidden(name) || fs::is_directory(entry->path(), kind))
            continue;
        names.push_back(name);
    }
    return names;
}

// The regular files (not links) among the plain entries: what a working copy gives.
std::vector<std::string> RegularFiles(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const std::string& name : PlainEntries(folder))
        if (fs::is_regular_file(StatusOf(folder / name)))
            files.push_back(name);
    return files;
}

// Replaces `to` by a complete copy of `from`. A link in the target's place is removed first, so
// that nothing is written where it points.
bool CopyWhole(const fs::path& from, const fs::path& to)
{
    const standin::FileRead read = standin::ReadUserFile(from.string(), kMostCommittedBytes);
    if (!read.ok()) {
        Report(to, read.reason.empty() ? "cannot read " + from.string() : read.reason);
        return false;
    }
    std::error_code error;
    if (fs::is_symlink(StatusOf(to)) && !fs::remove(to, error)) {
        Report(to, "cannot remove the link in its place");
        return false;
    }
    if (!standin::ReplaceFileContent(to.string(), read.bytes, kNewFileMode)) {
        Report(to, "cannot write it whole");
        return false;
    }
    return true;
}

bool CommitSettingsWorkingCopy(const fs::path& settings)
{
    const fs::path working = settings / kWorkingCopy;
    if (!IsFolder(working))
        return true;
    bool complete = true;
    for (const std::string& name : RegularFiles(working)) {
        std::error_code error;
        if (CopyWhole(working / name, settings / name))
            fs::remove(working / name, error);
        else
            complete = false;
    }
    return complete;
}

bool CommitSet(const fs::path& set)
{
    const fs::path working = set / kWorkingCopy;
    const fs::file_status status = StatusOf(working);
    if (fs::is_symlink(status)) {
        Report(set, "its working copy is a link; the set is left as it was");
        return false;
    }
    std::set<std::string> kept;
    bool complete = true;
    if (fs::is_directory(status)) {
        for (const std::string& name : RegularFiles(working)) {
            kept.insert(name);
            complete = CopyWhole(working / name, set / name) && complete;
        }
    }
    for (const std::string& name : PlainEntries(set)) {
        std::error_code error;
        if (!kept.count(name) && !fs::remove(set / name, error) && error) {
            Report(set / name, "cannot delete it");
            complete = false;
        }
    }
    return complete;
}

}

bool CommitWorkingCopies(const fs::path& settingsFolder)
{
    std::error_code error;
    if (!fs::is_directory(settingsFolder, error))
        return true;
    bool complete = CommitSettingsWorkingCopy(settingsFolder);
    for (const std::string& name : SubFolderNames(settingsFolder))
        if (name[0] != '~')
            complete = CommitSet(settingsFolder / name) && complete;
    return complete;
}

std::vector<std::string> SubFolderNames(const fs::path& settingsFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(settingsFolder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.empty() && IsFolder(entry->path()))
            names.push_back(name);
    }
    return names;
}

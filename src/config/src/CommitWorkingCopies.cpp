#include "config/CommitWorkingCopies.h"

#include <standin/core/descriptor.h>
#include <standin/core/folder_commit.h>
#include <standin/core/read_file.h>
#include <standin/core/replace_file.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkingCopy = "~temp";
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

// An open folder; -1 when it could not be opened.
int OpenFolder(const fs::path& folder) { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// The entries of a folder, names beginning with "." left out, each with its kind as the listing
// gives it (DT_*): only a file system that gives none costs a look at each entry.
std::vector<std::pair<std::string, unsigned char>> Entries(const fs::path& folder)
{
    std::vector<std::pair<std::string, unsigned char>> entries;
    const int listing = OpenFolder(folder);
    if (listing < 0)
        return entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
    if (!dir) {
        ::close(listing);
        return entries;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (Hidden(entry->d_name))
            continue;
        unsigned char kind = entry->d_type;
        struct stat status {};
        if (kind == DT_UNKNOWN && ::fstatat(listing, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            kind = IFTODT(status.st_mode);
        entries.emplace_back(entry->d_name, kind);
    }
    return entries;
}

// Entries of a folder that are not folders (a link counts by what it names: a link to a folder is
// left alone, like a folder), names beginning with "." left out.
std::vector<std::string> PlainEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (auto& [name, kind] : Entries(folder)) {
        std::error_code error;
        if (kind == DT_DIR || (kind == DT_LNK && fs::is_directory(folder / name, error)))
            continue;
        names.push_back(std::move(name));
    }
    return names;
}

// The regular files (not links) of a folder, names beginning with "." left out: what a working copy
// gives.
std::vector<std::string> RegularFiles(const fs::path& folder)
{
    std::vector<std::string> files;
    for (auto& [name, kind] : Entries(folder))
        if (kind == DT_REG)
            files.push_back(std::move(name));
    return files;
}

// A complete copy of `from` written beside `to`, not yet in its place; none, said on standard error,
// when it cannot be had. A link in the target's place is replaced when the copy is put in place,
// so that nothing is written where it points.
std::optional<standin::StagedFile> StageCopy(const fs::path& from, const fs::path& to)
{
    const standin::FileRead read = standin::ReadUserFile(from.string(), kMostWorkingCopyFileBytes);
    if (!read.ok()) {
        Report(to, read.reason.empty() ? "cannot read " + from.string() : read.reason);
        return std::nullopt;
    }
    std::optional<standin::StagedFile> staged = standin::StageFileContent(to.string(), read.bytes, kNewFileMode);
    if (!staged)
        Report(to, "cannot write it whole");
    return staged;
}

bool PutInPlace(standin::StagedFile& staged, const fs::path& to)
{
    if (staged.PutInPlace())
        return true;
    Report(to, "cannot put it in its place");
    return false;
}

// Replaces `to` by a complete copy of `from`.
bool CopyWhole(const fs::path& from, const fs::path& to)
{
    std::optional<standin::StagedFile> staged = StageCopy(from, to);
    return staged && PutInPlace(*staged, to);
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

// Runs a set's commit; false, said on standard error, when it failed.
bool RunCommit(standin::FolderCommit& commit, const fs::path& set)
{
    standin::FolderCommit::Failure failure;
    if (commit.Run(failure))
        return true;
    Report(set / failure.name,
        failure.why
            + (failure.undone ? "; the set was not saved: it is as it was last saved"
                              : "; the set was not saved, and what was put in its place goes back when the window "
                                "opens next"));
    return false;
}

// Puts the staged files of a set in place and removes its other plain entries (those not named in
// `kept`) as one commit; false, said on standard error, when it failed and the set is as it was.
// Temporaries of saves cut short are neither kept nor part of the commit: they go after it.
bool PutInPlaceAndRemoveOthers(const fs::path& set, const std::set<std::string>& kept,
    std::vector<std::pair<std::string, standin::StagedFile>>& staged)
{
    std::set<std::string> temporaries;
    for (const auto& [name, copy] : staged)
        temporaries.insert(fs::path(copy.Temporary()).filename());
    standin::FolderCommit commit(set);
    for (auto& [name, copy] : staged)
        commit.Put(std::move(copy));
    std::vector<std::string> leftovers;
    for (std::string& name : PlainEntries(set)) {
        if (kept.count(name) || temporaries.count(name))
            continue;
        if (standin::IsSaveTemporary(name))
            leftovers.push_back(std::move(name));
        else
            commit.Remove(std::move(name));
    }
    if (!RunCommit(commit, set))
        return false;
    for (const std::string& name : leftovers) {
        std::error_code ignored;
        fs::remove(set / name, ignored);
    }
    return true;
}

// A file is copied again only when the working copy's file or the set's changed since they were
// last equal: a save costs what changed, not the whole set. Where the folders are watched, only a
// name written since the last save needs a look at its status.
bool Unchanged(const WorkingCopyBook::Set* record, const standin::Descriptor& working, const standin::Descriptor& set,
    const std::string& name)
{
    if (!record || working.get() < 0 || set.get() < 0)
        return false;
    const auto found = record->copied.find(name);
    if (found == record->copied.end())
        return false;
    if (!record->touchedAll && !record->touched.count(name))
        return true;
    return StampAt(working.get(), name) == found->second.first && StampAt(set.get(), name) == found->second.second;
}

// `record` is what the window knows of the set; none for a folder it did not list.
bool CommitSet(const fs::path& set, WorkingCopyBook::Set* record)
{
    if (record && !record->whole) {
        Report(set, "its working copy was not made whole; the set is left as it was");
        return false;
    }
    const fs::path working = set / kWorkingCopy;
    const fs::file_status status = StatusOf(working);
    if (fs::is_symlink(status)) {
        Report(set, "its working copy is a link; the set is left as it was");
        return false;
    }
    std::set<std::string> kept;
    if (record)
        kept = record->leftInPlace;
    std::vector<std::pair<std::string, standin::StagedFile>> staged;
    if (!fs::is_directory(status)) {
        // Only a set the user deleted loses its files; a folder the window never listed is not its to empty.
        if (record && record->dropped) {
            if (!PutInPlaceAndRemoveOthers(set, kept, staged))
                return false;
            // A set the user made and deleted goes from disk, or it would be listed again as an
            // empty set; a folder still holding anything (hidden names, files left in place) stays.
            std::error_code ignored;
            fs::remove(set, ignored);
            return true;
        }
        if (record)
            Report(set, "its working copy is gone; the set is left as it was");
        return !record;
    }
    // Every file to be written is first written whole beside its target, and only when all of them
    // were are they put in place and the files the working copy no longer names removed, as one
    // commit: a save that cannot write, put or remove a file (a full disk, a folder in its place, a
    // name too long for its temporary, a file held by a mount) leaves the set as it was last saved,
    // and a menu renamed there is not lost.
    bool complete = true;
    const standin::Descriptor workingFolder(OpenFolder(working)), setFolder(OpenFolder(set));
    for (const std::string& name : RegularFiles(working)) {
        if (standin::IsSaveTemporary(name))
            continue;
        // A set file too large for the working copy never took part in it: a working-copy file of
        // its name (a menu renamed or imported so) does not replace it, and the save stays undone.
        if (record && record->leftInPlace.count(name)) {
            Report(set / name, "the set's file of this name is too large to edit and is left as it is; the "
                               "working copy's file of this name is not saved");
            complete = false;
            continue;
        }
        kept.insert(name);
        if (!complete || Unchanged(record, workingFolder, setFolder, name))
            continue;
        std::optional<standin::StagedFile> copy = StageCopy(working / name, set / name);
        if (!copy) {
            complete = false;
            continue;
        }
        // A set may have more changed files than the process may hold open; no other clean-up
        // runs in a set folder while the window saves it.
        copy->LetGo();
        staged.emplace_back(name, std::move(*copy));
    }
    // The temporaries go with `staged`; the record still tells what differs, for the next save.
    if (!complete)
        return false;
    std::vector<std::string> written;
    for (const auto& [name, copy] : staged)
        written.push_back(name);
    if (!PutInPlaceAndRemoveOthers(set, kept, staged)) {
        // Not equal now, whatever the watches say next: the next save tries them again.
        if (record)
            for (const std::string& name : written)
                record->copied.erase(name);
        return false;
    }
    if (record) {
        for (const std::string& name : written) {
            const std::optional<FileStamp> workingStamp = StampOf(working / name);
            const std::optional<FileStamp> setStamp = StampOf(set / name);
            if (workingStamp && setStamp)
                record->copied[name] = { *workingStamp, *setStamp };
            else
                record->copied.erase(name);
        }
        std::erase_if(record->copied, [&](const auto& file) { return !kept.count(file.first); });
        record->touched.clear();
        record->touchedAll = !record->Watched();
    }
    return true;
}

}

bool CommitWorkingCopies(const fs::path& settingsFolder, WorkingCopyBook& book)
{
    std::error_code error;
    if (!fs::is_directory(settingsFolder, error))
        return true;
    book.CollectChanges();
    bool complete = CommitSettingsWorkingCopy(settingsFolder);
    for (const std::string& name : SubFolderNames(settingsFolder))
        if (name[0] != '~' && name[0] != '.')
            complete = CommitSet(settingsFolder / name, book.Find(settingsFolder / name)) && complete;
    return complete;
}

std::vector<std::string> FinishInterruptedSaves(const fs::path& settingsFolder)
{
    std::vector<std::string> mended;
    for (const std::string& name : SubFolderNames(settingsFolder)) {
        if (name[0] == '~' || name[0] == '.')
            continue;
        std::string why;
        switch (standin::FinishInterruptedCommit((settingsFolder / name).string(), &why)) {
        case standin::InterruptedCommit::kNone: break;
        case standin::InterruptedCommit::kFinished:
        case standin::InterruptedCommit::kUndone: mended.push_back(name); break;
        case standin::InterruptedCommit::kLeft:
            std::fprintf(stderr, "Trelvo orbimenu: the save of \"%s\" that was cut short is left as it is: %s\n",
                (settingsFolder / name).c_str(), why.c_str());
            break;
        }
    }
    return mended;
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

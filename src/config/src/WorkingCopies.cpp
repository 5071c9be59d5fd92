/*
 * Keeps a private working copy of each menu-set folder in its "~temp" sub-folder and records what
 * changed in the set since. MakeWorkingCopy starts a fresh record in a WorkingCopyBook, creates
 * "~temp" and starts watching both folders. Only then does it copy each visible regular file,
 * recording too-large files as left in place and storing each copy's stamp together with its
 * source's stamp. CollectChanges turns watch events into touched names, or into touchedAll when
 * names cannot be told apart. RemakeWorkingCopy empties "~temp" and builds it again. Forget and
 * RemoveWorkingCopies drop the records, watches and "~temp" folders of a whole settings folder.
 */
#include "config/WorkingCopies.h"

#include "menus/seams/FileObjects.h"

#include <standin/core/replace_file.h>
#include <standin/core/write_failure.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// LeftInPlaceNames depends on this name to map a working folder back to its set folder.
constexpr const char* kTemp = "~temp";

// An empty name also counts as hidden, so it is never copied or deleted.
bool Hidden(const std::string& name) { return name.empty() || name[0] == '.'; }

void Say(const fs::path& item, const std::string& what)
{
    std::fprintf(stderr, "Trelvo orbimenu: \"%s\" %s\n", item.c_str(), what.c_str());
}

fs::file_status StatusOf(const fs::path& path)
{
    std::error_code error;
    // With an error_code this never throws and never follows a link. On failure the status is
    // not_found or none, so the is_* checks that use it answer false.
    return fs::symlink_status(path, error);
}

bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t count = ::write(fd, content.data(), content.size());
        if (count < 0 && errno == EINTR)
            continue;
        // A write that returns 0 for a non-empty buffer counts as a failure, so the loop cannot
        // spin forever.
        if (count <= 0)
            return false;
        content.remove_prefix(std::size_t(count));
    }
    return true;
}

// Puts a new file with `content` at `to` (whatever was there goes, a link as a link); a write that
// fails takes its partial file away. Only a working copy is written so: it is the window's own
// scratch folder, and its files reach the set folder only through a save, which replaces each one
// whole.
bool WriteNewFile(const fs::path& to, std::string_view content, std::string& why)
{
    std::error_code error;
    // A directory at the target is removed with everything in it. Anything else, a link included,
    // is unlinked, and a missing entry is fine.
    if (fs::is_directory(StatusOf(to)))
        fs::remove_all(to, error);
    else if (::unlink(to.c_str()) != 0 && errno != ENOENT)
        error.assign(errno, std::generic_category());
    if (error) {
        why = "cannot replace what is there: " + error.message();
        return false;
    }
    // When TakeWriteFailure reports true, the write is refused before any file is created.
    if (standin::TakeWriteFailure(to.string())) {
        why = "cannot write it";
        return false;
    }
    // O_CREAT with O_EXCL and O_NOFOLLOW refuses anything that has reappeared at the name since
    // the removal, a link included, so the file written is always one this call created. Mode 0600
    // keeps it to the user.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::string("cannot create it: ") + std::strerror(errno);
        return false;
    }
    // errno is cleared before writing and saved right after, so the message names the write's
    // error. If writing succeeded but close failed, close's errno is reported instead.
    errno = 0;
    bool written = WriteAll(fd, content);
    const int writeError = errno;
    // close runs even after a failed write, so the descriptor is never leaked.
    written = ::close(fd) == 0 && written;
    if (!written) {
        why = std::string("cannot write it: ") + std::strerror(writeError ? writeError : errno);
        ::unlink(to.c_str());
    }
    return written;
}

void DeleteContents(const fs::path& folder)
{
    std::error_code error;
    std::vector<fs::path> doomed;
    // Entries are collected first and removed afterwards, so the folder does not change under the
    // iterator. A listing error ends the collection early.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (!Hidden(entry->path().filename().string()))
            doomed.push_back(entry->path());
    for (const fs::path& item : doomed) {
        std::error_code removing;
        // remove_all removes a link itself and never enters it.
        fs::remove_all(item, removing);
    }
}

// How a working copy takes an item of its set folder: a plain file is copied, unless it is too large
// to edit here, when it is left in place.
enum class Take { kNot, kCopy, kLeaveInPlace };

Take HowTaken(const fs::path& item, const std::optional<FileStamp>& stamp)
{
    const std::string name = item.filename().string();
    // Not taken: hidden names, save temporaries, anything that is not a regular file in its own
    // status (so a link is not taken), and an item with no stamp.
    if (Hidden(name) || standin::IsSaveTemporary(name) || !fs::is_regular_file(StatusOf(item)) || !stamp)
        return Take::kNot;
    // The limit itself is still copied. For example, a file of kMostWorkingCopyFileBytes + 1 bytes
    // is left in place.
    return std::size_t(stamp->size) > kMostWorkingCopyFileBytes ? Take::kLeaveInPlace : Take::kCopy;
}

// One spelling per folder, whatever the caller's trailing separator.
fs::path Key(const fs::path& folder)
{
    // For example, "/s/sets/A/" stays "/s/sets/A/" with an empty filename, so the key is its
    // parent "/s/sets/A". "/s/sets/A" is kept as it is.
    fs::path key = folder.lexically_normal();
    return key.has_filename() ? key : key.parent_path();
}

void RemoveTemp(const fs::path& folder)
{
    std::error_code error;
    // The entry's own status is read, so a link named "~temp" is removed as a link and not
    // followed.
    if (fs::symlink_status(folder / kTemp, error).type() != fs::file_type::not_found)
        fs::remove_all(folder / kTemp, error);
}

}

bool FileStamp::operator==(const FileStamp& other) const
{
    // Stamps are equal only for the same inode on the same device with the same size and the same
    // modification and status-change times, to the nanosecond.
    return std::tie(device, inode, size, modified.tv_sec, modified.tv_nsec, changed.tv_sec, changed.tv_nsec)
        == std::tie(other.device, other.inode, other.size, other.modified.tv_sec, other.modified.tv_nsec,
            other.changed.tv_sec, other.changed.tv_nsec);
}

std::optional<FileStamp> StampAt(int folder, const std::string& name)
{
    struct stat status {};
    // A link is stamped itself, not its target. Any failure, a missing name included, gives no
    // stamp.
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileStamp { status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim };
}

std::optional<FileStamp> StampOf(const fs::path& path) { return StampAt(AT_FDCWD, path.string()); }

// Any earlier record for the same folder is replaced by an empty one, so no copied or
// left-in-place names carry over.
WorkingCopyBook::Set& WorkingCopyBook::Start(const fs::path& setFolder) { return mSets[Key(setFolder)] = Set(); }

WorkingCopyBook::Set* WorkingCopyBook::Find(const fs::path& setFolder)
{
    const auto found = mSets.find(Key(setFolder));
    return found == mSets.end() ? nullptr : &found->second;
}

std::vector<std::string> WorkingCopyBook::LeftInPlaceNames(const fs::path& workingFolder)
{
    const fs::path key = Key(workingFolder);
    // Only a folder named "~temp" has held names, and its parent is the set that is looked up. For
    // example, "/s/sets/A/~temp/" gives the set "/s/sets/A".
    if (key.filename() != kTemp)
        return {};
    const Set* record = Find(key.parent_path());
    return record ? std::vector<std::string>(record->leftInPlace.begin(), record->leftInPlace.end())
                  : std::vector<std::string>();
}

void WorkingCopyBook::Forget(const fs::path& settingsFolder)
{
    // A set belongs to the settings folder when the parent of its key equals the settings folder's
    // key. Sets elsewhere stay.
    for (auto set = mSets.begin(); set != mSets.end();)
        set = set->first.parent_path() == Key(settingsFolder) ? mSets.erase(set) : std::next(set);
    for (auto watched = mWatched.begin(); watched != mWatched.end();) {
        if (watched->second.parent_path() != Key(settingsFolder)) {
            ++watched;
            continue;
        }
        // Each watch that maps to such a set, whether on the set folder or on its "~temp", is
        // stopped before its entry is dropped.
        mChanges.Unwatch(watched->first);
        watched = mWatched.erase(watched);
    }
}

std::vector<fs::path> WorkingCopyBook::SetFolders(const fs::path& settingsFolder) const
{
    std::vector<fs::path> folders;
    for (const auto& set : mSets)
        if (set.first.parent_path() == Key(settingsFolder))
            folders.push_back(set.first);
    return folders;
}

bool WorkingCopyBook::Watch(const fs::path& setFolder, Set& record)
{
    const fs::path key = Key(setFolder);
    // Both watches map back to the same set key. A watch below 0 could not be made and is not
    // entered in mWatched.
    record.setWatch = mChanges.Watch(key.string());
    record.workingWatch = mChanges.Watch((key / kTemp).string());
    for (const int watch : { record.setWatch, record.workingWatch })
        if (watch >= 0)
            mWatched[watch] = key;
    // When the record reports that it is not watched, touchedAll is set at once, because changes
    // that cannot be seen must be taken as changes to every name.
    record.touchedAll = !record.Watched();
    return record.Watched();
}

void WorkingCopyBook::CollectChanges()
{
    mChanges.Collect([this](const FolderChangeWatch::Change& change) {
        // A change with no watch cannot be tied to one folder, so every set is marked touchedAll.
        if (change.watch < 0) {
            for (auto& set : mSets)
                set.second.touchedAll = true;
            return;
        }
        const auto watched = mWatched.find(change.watch);
        // Events for a watch that was already dropped are ignored.
        if (watched == mWatched.end())
            return;
        Set* record = Find(watched->second);
        if (!change.lostAll) {
            // A change to one name is recorded on the set, whether it happened in the set folder
            // or in its "~temp".
            if (record)
                record->touched.insert(change.name);
            return;
        }
        // The folder went or moved: its names can no longer be told apart.
        if (record) {
            record->touchedAll = true;
            // Only the lost watch is set to -1 in the record; the other watch stays live.
            for (int* watch : { &record->setWatch, &record->workingWatch })
                if (*watch == change.watch)
                    *watch = -1;
        }
        mChanges.Unwatch(change.watch);
        mWatched.erase(watched);
    });
}

WorkingCopyBook& WindowWorkingCopies()
{
    // The book is made on the first call, and that same call installs it as orbimenu's source of
    // held names, exactly once for the process.
    static WorkingCopyBook book;
    static const bool held = [] {
        orbimenu::SetHeldNamesSource([](const std::string& folder) { return book.LeftInPlaceNames(folder); });
        return true;
    }();
    (void)held;
    return book;
}

bool EnsureWorkingCopyFolder(const fs::path& setFolder)
{
    const fs::path working = setFolder / kTemp;
    std::error_code error;
    // A link named "~temp" is removed first, so mkdir makes a real folder instead of going through
    // the link.
    if (fs::is_symlink(StatusOf(working)))
        fs::remove(working, error);
    // EEXIST is not treated as an error; the directory check below decides instead.
    if (!error && !fs::exists(StatusOf(working)) && ::mkdir(working.c_str(), 0700) != 0 && errno != EEXIST)
        error.assign(errno, std::generic_category());
    if (error || !fs::is_directory(StatusOf(working))) {
        Say(working, "cannot be made a working-copy folder" + (error ? ": " + error.message() : std::string()));
        return false;
    }
    return true;
}

bool MakeWorkingCopy(const fs::path& setFolder, WorkingCopyBook& book)
{
    if (!fs::is_directory(StatusOf(setFolder)))
        return false;
    WorkingCopyBook::Set& record = book.Start(setFolder);
    standin::RemoveStaleSaveTemporaries(setFolder.string());
    if (!EnsureWorkingCopyFolder(setFolder)) {
        // The record stays in the book, marked as not whole.
        record.whole = false;
        return false;
    }
    // Watched before anything is copied, so that no later write goes unseen.
    book.Watch(setFolder, record);
    const fs::path working = setFolder / kTemp;
    std::error_code error;
    for (fs::directory_iterator entry(setFolder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The set file's stamp is taken once. It decides how the file is taken and is stored as
        // the source stamp of the copy.
        const std::optional<FileStamp> setStamp = StampOf(entry->path());
        const Take take = HowTaken(entry->path(), setStamp);
        if (take == Take::kNot)
            continue;
        if (take == Take::kLeaveInPlace) {
            record.leftInPlace.insert(name);
            Say(entry->path(), "is larger than " + std::to_string(kMostWorkingCopyFileBytes)
                    + " bytes: it is not edited here, and saving leaves it as it is");
            continue;
        }
        const standin::FileRead read = standin::ReadUserFile(entry->path().string(), kMostWorkingCopyFileBytes);
        // why starts as the read's own reason, or a general one if the read gave none.
        // WriteNewFile overwrites it when writing fails.
        std::string why = read.reason.empty() ? "cannot be read" : read.reason;
        if (read.ok() && WriteNewFile(working / name, read.bytes, why)) {
            if (const std::optional<FileStamp> workingStamp = StampOf(working / name))
                record.copied[name] = { *workingStamp, *setStamp };
            continue;
        }
        record.whole = false;
        Say(working / name, "could not be copied from its set (" + why + "); saving leaves the set as it is");
    }
    // A listing error ends the loop early, so the files not yet reached are neither copied nor
    // recorded.
    if (error) {
        record.whole = false;
        Say(setFolder, "cannot be listed: " + error.message());
    }
    return record.whole;
}

SetFolderFiles FilesForWorkingCopy(const fs::path& setFolder)
{
    SetFolderFiles files;
    std::error_code error;
    for (fs::directory_iterator entry(setFolder, error), end; !error && entry != end; entry.increment(error)) {
        // The same HowTaken rule as in MakeWorkingCopy sorts the names, but nothing is read,
        // written or recorded.
        const Take take = HowTaken(entry->path(), StampOf(entry->path()));
        if (take != Take::kNot)
            (take == Take::kCopy ? files.copied : files.leftInPlace).push_back(entry->path().filename().string());
    }
    return files;
}

bool RemakeWorkingCopy(const fs::path& setFolder, WorkingCopyBook& book)
{
    const fs::path working = setFolder / kTemp;
    // Only the visible contents are deleted. Hidden entries and the folder itself stay for
    // MakeWorkingCopy to reuse.
    if (fs::is_directory(StatusOf(working)))
        DeleteContents(working);
    return MakeWorkingCopy(setFolder, book);
}

void RemoveWorkingCopies(const fs::path& settingsFolder, WorkingCopyBook& book)
{
    // Records and watches are dropped even when the settings folder is no longer a directory.
    book.Forget(settingsFolder);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(settingsFolder, error)))
        return;
    RemoveTemp(settingsFolder);
    for (fs::directory_iterator entry(settingsFolder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // A directory entry's is_directory follows links, so the is_symlink check is what skips a
        // set folder that is a link.
        if (name.empty() || name[0] == '.' || !entry->is_directory(error) || entry->is_symlink(error))
            continue;
        RemoveTemp(entry->path());
    }
}

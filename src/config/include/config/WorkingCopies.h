#pragma once
// The working copies "~temp" of the settings folder and its menu-set folders, and what the window
// knows of the ones it made.

#include "config/FolderChangeWatch.h"

#include <standin/core/read_file.h>

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Menu files, palettes, "~icon" pictures: the largest kind a set holds.
inline constexpr std::size_t kMostWorkingCopyFileBytes = standin::kMostPictureBytes;

// Enough of a file's status to tell that it was written since: a save puts a new file in place
// (another inode), an edit in place moves the modification and change times.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
    bool operator==(const FileStamp& other) const;
};

// The stamp of the file at `path` itself (a link is not followed); none when there is nothing.
std::optional<FileStamp> StampOf(const std::filesystem::path& path);
// The same, of `name` in the open folder `folder`: no path walked from the root for each file.
std::optional<FileStamp> StampAt(int folder, const std::string& name);

// The sets whose working copies the window made, by set folder. Main thread only.
class WorkingCopyBook {
public:
    struct Set {
        // Every file of the set folder reached the working copy; a set not made whole is never saved.
        bool whole = true;
        // The user deleted the set and its working copy with it: the next save empties its folder.
        bool dropped = false;
        // The working-copy file and the set file of each name, as they were when last equal.
        std::map<std::string, std::pair<FileStamp, FileStamp>> copied;
        // Set files too large to take into a working copy: a save leaves them as they are.
        std::set<std::string> leftInPlace;
        // The set folder and its working copy are watched: a save looks only at the names written
        // in either since the last save. Otherwise, or once the watches lost track, at every name.
        int setWatch = -1;
        int workingWatch = -1;
        bool touchedAll = true;
        std::set<std::string> touched;
        bool Watched() const { return setWatch >= 0 && workingWatch >= 0; }
    };

    // A new record for the set, replacing any earlier one.
    Set& Start(const std::filesystem::path& setFolder);
    Set* Find(const std::filesystem::path& setFolder);
    // The names a working copy holds for its set's files left in place: taken to any name check
    // made there. None for a folder that is no working copy of the book.
    std::vector<std::string> LeftInPlaceNames(const std::filesystem::path& workingFolder);
    // Forgets the sets of a settings folder.
    void Forget(const std::filesystem::path& settingsFolder);
    // The set folders of a settings folder that have a record.
    std::vector<std::filesystem::path> SetFolders(const std::filesystem::path& settingsFolder) const;

    // Watches the set folder and its working copy for the record from now on; false when they
    // cannot be watched, and the record's saves then look at every file.
    bool Watch(const std::filesystem::path& setFolder, Set& record);
    // Moves the names written since the last call into their records.
    void CollectChanges();

private:
    std::map<std::filesystem::path, Set> mSets;
    FolderChangeWatch mChanges;
    std::map<int, std::filesystem::path> mWatched;
};

// The book of the configuration window's process; its working copies hold the names of the files
// left in place for every name check of the model (orbimenu::NameHeld).
WorkingCopyBook& WindowWorkingCopies();

// Makes the set folder's "~temp" a real folder when it is not one: a link in its place is removed,
// never entered. False (with a line on standard error) when it cannot be had.
bool EnsureWorkingCopyFolder(const std::filesystem::path& setFolder);

// Copies every regular file directly in the set folder into its working copy, each whole or not at
// all, and records the set in `book`. Left out: names beginning with ".", links, folders, the
// temporaries of interrupted saves (which are swept from the set folder) and files over the save's
// size limit (said on standard error; a save leaves them in place). False, with a line on standard
// error, when a file could not be copied: the set is then never saved.
bool MakeWorkingCopy(const std::filesystem::path& setFolder, WorkingCopyBook& book);

// The set folder's files as MakeWorkingCopy takes them, looked at only: those it copies into the
// working copy, and those it leaves in place.
struct SetFolderFiles {
    std::vector<std::string> copied;
    std::vector<std::string> leftInPlace;
};
SetFolderFiles FilesForWorkingCopy(const std::filesystem::path& setFolder);

// Empties the working copy (never through a link; names beginning with "." stay) and makes it
// again; a missing working copy is made.
bool RemakeWorkingCopy(const std::filesystem::path& setFolder, WorkingCopyBook& book);

// Deletes "~temp" directly in the settings folder and in each sub-folder whose name does not begin
// with ".", with everything in it, and forgets the settings folder's sets. Never follows a symbolic
// link: a link named "~temp" is removed as a link, a set folder that is a link is skipped. Errors
// are skipped silently.
void RemoveWorkingCopies(const std::filesystem::path& settingsFolder, WorkingCopyBook& book);

#pragma once
// Making the working copies "~temp" of the settings folder the saved menu sets.

#include "config/WorkingCopies.h"

#include <filesystem>
#include <string>
#include <vector>

// Copies every plain file of the settings folder's own working copy into the settings folder (then
// removes it from the working copy), and makes each menu-set folder (a sub-folder whose name begins
// with neither "~" nor ".") that has a working copy hold exactly the plain files of it, less the
// temporaries of interrupted saves, plus the files too large to take into it (a working-copy file
// of such a name is never saved over one: a line says so and the commit is not complete). Of the sets in
// `book`, only files that changed since the working copy was made (or last saved) are written; a
// set whose working copy was not made whole, or whose working copy is gone, is left as it was
// with a line on standard error; a set the user deleted is left without files. A folder without a
// working copy that the book does not know is left alone. Names beginning with "." are left alone.
// Each file is replaced only by a complete new one (new files 0600), and each set is saved all or
// nothing: its files are written whole beside their targets first, then put in place and its others
// deleted as one commit (standin::FolderCommit). A set any of whose files cannot be written, put or
// deleted keeps every file exactly as it was, a line on standard error says so and the other sets go
// on. Nothing is written or deleted through a symbolic link to a folder. False when anything could
// not be committed.
bool CommitWorkingCopies(const std::filesystem::path& settingsFolder, WorkingCopyBook& book);

// Finishes or undoes the save of each menu-set folder that was cut short (killed, a crash, the
// power), so that every set is whole again, as last saved or as that save made it. The names of
// the sets that changed so; a save that can be neither finished nor undone is left, with a line on
// standard error, for the next try.
std::vector<std::string> FinishInterruptedSaves(const std::filesystem::path& settingsFolder);

// The names of the settings folder's sub-folders as the file system lists them, "~" names
// included; links to folders are not sub-folders.
std::vector<std::string> SubFolderNames(const std::filesystem::path& settingsFolder);

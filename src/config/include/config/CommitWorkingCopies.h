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
// Each file is replaced only by a complete new one (new files 0600), and a set's files are replaced
// and its others deleted only once every file to be written there was written whole beside its
// target: a set any of whose files cannot be written keeps every file it had, a line on standard
// error says so and the other sets go on. Nothing is written or deleted through a symbolic link to a
// folder. False when anything could not be committed.
bool CommitWorkingCopies(const std::filesystem::path& settingsFolder, WorkingCopyBook& book);

// The names of the settings folder's sub-folders as the file system lists them, "~" names
// included; links to folders are not sub-folders.
std::vector<std::string> SubFolderNames(const std::filesystem::path& settingsFolder);

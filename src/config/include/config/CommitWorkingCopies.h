#pragma once
// Making the working copies "~temp" of the settings folder the saved menu sets.

#include <filesystem>
#include <string>
#include <vector>

// Copies every plain file of the settings folder's own working copy into the settings folder (then
// removes it from the working copy), and makes each menu-set folder (a sub-folder whose name does
// not begin with "~") hold exactly the plain files of its working copy; a set folder without one is
// left without files. Names beginning with "." are left alone. Each file is replaced only by a
// complete new one (new files 0600); a file that cannot be copied keeps the old one, a line on
// standard error says so and the others go on. Nothing is written or deleted through a symbolic
// link to a folder. False when anything could not be committed.
bool CommitWorkingCopies(const std::filesystem::path& settingsFolder);

// The names of the settings folder's sub-folders as the file system lists them, "~" names
// included; links to folders are not sub-folders.
std::vector<std::string> SubFolderNames(const std::filesystem::path& settingsFolder);

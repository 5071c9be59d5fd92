#pragma once
// The working copies "~temp" of the settings folder and its menu-set folders.

#include <filesystem>

// Deletes "~temp" directly in the settings folder and in each sub-folder whose name does not begin
// with ".", with everything in it. Never follows a symbolic link: a link named "~temp" is removed as
// a link, a set folder that is a link is skipped. Errors are skipped silently.
void RemoveWorkingCopies(const std::filesystem::path& settingsFolder);

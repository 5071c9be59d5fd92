/*
 * Lists the sub-folders of a folder with std::filesystem, expanding a leading "~" from HOME.
 */
#include "hotkeys/HKEFolderListing.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

std::vector<std::string> HKEDirectoriesAtPath(const std::string& path)
{
    std::string folder = path;
    if (!folder.empty() && folder.front() == '~') {
        const char* home = std::getenv("HOME");
        // Without HOME, "~/x" becomes "/x".
        folder = std::string(home ? home : "") + folder.substr(1);
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::vector<std::string> names;
    std::error_code error;
    // An error while opening or advancing the iterator ends the listing, and the names found so
    // far are kept.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code kindError;
        // An entry whose kind cannot be read counts as not a folder.
        if (entry->is_directory(kindError))
            names.push_back(entry->path().filename().string());
    }
    // Sorts by byte value before the folder prefix is added, so "Beta" comes before "alpha".
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(folder + name);
    return paths;
}

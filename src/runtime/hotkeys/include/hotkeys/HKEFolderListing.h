#pragma once
// Lists the sub-folders of a folder (a leading "~" is the home folder): each entry is the folder
// path, "/" when it lacks one, then the name, in name order. A missing or unreadable folder lists
// nothing. Stands in for the core's Cocoa folder lister until that one is built.

#include <string>
#include <vector>

std::vector<std::string> HKEDirectoriesAtPath(const std::string& path);

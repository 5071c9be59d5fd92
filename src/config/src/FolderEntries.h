#pragma once
// The items directly in a folder, in the file system's order, with what the menu-set listings ask
// of them. Symbolic links are reported as such and never followed.

#include <standin/ppx.h>

#include <functional>

struct FolderEntry {
    PPx::FSObject item;
    PPx::CFString name;
    bool isFolder = false;
    bool isInvisible = false;
    bool isLink = false;
};

// Nothing for a folder that does not exist.
void ForEachFolderEntry(const PPx::FSObject& folder, const std::function<void(const FolderEntry&)>& visit);

// Names the listings leave alone: the bookkeeping items beginning with "~".
bool IsBookkeepingName(const PPx::CFString& name);

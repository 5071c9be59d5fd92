/*
 * Lists a folder's direct items in the file system's order. ForEachFolderEntry hands its callback
 * to FSIterateContainer through a Walk passed as the iterator's user data. For each item,
 * VisitEntry fills in a FolderEntry and passes it to that callback.
 */
#include "FolderEntries.h"

#include <standin/cf.h>
#include <standin/files.h>
#include <standin/files/more_files.h>

#include <filesystem>

namespace {

struct Walk {
    const std::function<void(const FolderEntry&)>* visit;
};

Boolean VisitEntry(Boolean, ItemCount, const FSCatalogInfo* info, const FSRef* ref, const FSSpec*,
    const HFSUniStr255* name, void* data)
{
    FolderEntry entry;
    entry.item = PPx::FSObject(*ref);
    entry.name = PPx::CFString(name->unicode, name->length);
    std::error_code error;
    entry.isLink = std::filesystem::is_symlink(std::filesystem::symlink_status(entry.item.GetPOSIXPath(), error));
    entry.isFolder = (info->nodeFlags & kFSNodeIsDirectoryMask) != 0;
    // The Finder flags are read with byte 8 as the high byte and byte 9 as the low byte.
    const UInt16 finderFlags = UInt16(info->finderInfo[8] << 8 | info->finderInfo[9]);
    entry.isInvisible = (finderFlags & kIsInvisible) != 0;
    (*static_cast<Walk*>(data)->visit)(entry);
    // False lets the iteration go on to the next item.
    return false;
}

}

void ForEachFolderEntry(const PPx::FSObject& folder, const std::function<void(const FolderEntry&)>& visit)
{
    if (!folder.IsValid() || !folder.IsFolder())
        return;
    const FSRef ref = folder.UseRef();
    Walk walk { &visit };
    // One level only; no FSSpec is asked for, but each item's name is.
    FSIterateContainer(&ref, 1, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, false, true, VisitEntry, &walk);
}

bool IsBookkeepingName(const PPx::CFString& name)
{
    // An empty name is never a bookkeeping name.
    return name.GetLength() > 0 && CFStringGetCharacterAtIndex(name.Get(), 0) == u'~';
}

#pragma once
// MoreFiles: walking a folder's contents.

#include <standin/files.h>

using ItemCount = unsigned long;
// Return true to stop the walk.
using IterateContainerFilterProcPtr = Boolean (*)(Boolean containerChanged, ItemCount currentLevel,
    const FSCatalogInfo* catalogInfo, const FSRef* ref, const FSSpec* spec, const HFSUniStr255* name,
    void* yourDataPtr);

// Calls `iterateFilter` for every item in `container` and, down to `maxLevels` (0: all), in its
// sub-folders. Symbolic links are reported but never followed. Items come in name order.
OSErr FSIterateContainer(const FSRef* container, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo,
    Boolean wantFSSpec, Boolean wantName, IterateContainerFilterProcPtr iterateFilter, void* yourDataPtr);

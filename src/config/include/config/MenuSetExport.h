#pragma once
// The export command's work once the user has named the export folder: every menu set's working
// copy, as the window shows it, into one folder that the import reads back.

#include "standin/files/more_files.h"
#include "standin/ppx.h"

class MenuSetExporter {
public:
    // Makes `target` afresh (an item of that name is removed), marks it as a package and copies
    // into it, under each set's folder name, the set's working copy. A failure to make the folder
    // throws the file system's OSError before anything is copied; a set whose copy fails is left
    // out with a line on standard error.
    static void PerformAction(PPx::FSObject& target);

    // The walk's filter over the settings folder (data: the target's FSRef): copies the working
    // copy of each visible set folder whose name does not begin with "~". Never stops the walk.
    static Boolean CopyFilesFilter(Boolean containerChanged, ItemCount currentLevel, const FSCatalogInfo* catalogInfo,
        const FSRef* ref, const FSSpec* spec, const HFSUniStr255* name, void* target);
};

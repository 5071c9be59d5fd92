#pragma once
// The import command's responder: the chooser shows only exported menu-set folders (and other
// packages that are no applications); the chosen folder's menu sets go to a new import sheet.

#include "config/StdNavResponders.h"

class Importer : public StdNavGetFileResponder {
public:
    // `extension` is the file-name extension of exported menu-set folders.
    Importer(const PPx::CFString& extension, WindowRef parent);
    ~Importer() override = default;

    // Starts the chooser on the configuration window (after the window's edits were flushed).
    static void AskForMenuSets(WindowRef parent);

protected:
    // Cancel asks the configuration window to show its menu set again.
    void DoNavUserAction(NavCBRecPtr params) override;
    bool DoNavObjectFilterCallback(AEDesc* item, const NavFileOrFolderInfo* info, short filterMode) override;
    void PerformAction(PPx::FSObject& folder) override;

    // The folder walk's call-back: every visible sub-folder not beginning with "~" is offered.
    static Boolean LoadMenuSet(Boolean containerChanged, ItemCount level, const FSCatalogInfo* info, const FSRef* ref,
        const FSSpec* spec, const HFSUniStr255* name, void* data);

private:
    PPx::CFString mExtension;
    WindowRef mParent;
};

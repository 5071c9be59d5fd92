// A cell edit left open in the lists is ended before the window's edits are saved, exported,
// imported over or reloaded, and before the window asks to close: the text typed reaches its row.

#include "config/orbimenuConfigPane.h"

#include "config/orbimenuMenuMac.h"

bool orbimenuConfigPane::EndCellEditing()
{
    // A menu name is taken while its editor is still open, so that a name refused with a message
    // (taken, or refused by the file system) stays in the editor: ending the edit would put the old
    // name back and lose what was typed.
    for (const auto& list : mLists) {
        if (!list)
            continue;
        DataBrowserItemID item = kDataBrowserNoItem;
        DataBrowserPropertyID property = kDataBrowserItemNoProperty;
        GetDataBrowserEditItem(list->GetControl(), &item, &property);
        auto* menu = item != kDataBrowserNoItem ? dynamic_cast<orbimenuUserMenuMac*>(DBx::DataBrowser::RowOf(item))
                                                : nullptr;
        CFStringRef typed = nullptr;
        if (!menu || property != kIconAndNameColumn || CopyDataBrowserEditText(list->GetControl(), &typed) != noErr)
            continue;
        if (!menu->TakeTypedName(*list, PPx::CFString(typed, PPx::retain_No)))
            return false;
    }
    for (const auto& list : mLists)
        if (list)
            list->Edit(nullptr, kDataBrowserItemNoProperty);
    return true;
}

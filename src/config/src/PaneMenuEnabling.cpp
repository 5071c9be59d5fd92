// The gear menu's items follow the menu list's selected top-level rows.

#include "config/orbimenuConfigPane.h"

#include "config/SelectionState.h"

#include <standin/toolkit.h>

#include <algorithm>

OSStatus orbimenuConfigPane::DoMenuEnableItems(PPx::SysCarbonEvent&, MenuRef inMenu)
{
    // Only the gear menu is handled; any other menu goes on to the next handler.
    if (!inMenu || inMenu != mGearMenu)
        return eventNotHandledErr;
    const auto rows = SelectedTopLevelRows(*mLists[kMenuList]);
    const std::size_t selected = rows.size();
    // all_of is true on an empty range, so with nothing selected allEditable is true; that is why
    // each case that uses it also checks the selection count.
    const bool allEditable = std::all_of(rows.begin(), rows.end(), [](DBx::DataBrowser::Item* row) {
        auto* editable = dynamic_cast<DBx::DataBrowser::EditableItem*>(row);
        return editable && editable->IsEditable();
    });
    // Items whose command is not listed below are skipped by the continue and keep whatever state
    // they had.
    for (MenuItemIndex item = CountMenuItems(inMenu); item > 0; --item) {
        MenuCommand command = 0;
        GetMenuItemCommandID(inMenu, item, &command);
        bool enable = false;
        switch (command) {
        case 'Mod+':
        case 'Cmd+':
            enable = true;
            break;
        case 'copy':
            enable = selected >= 1;
            break;
        case 'Edit':
            // Edit needs exactly one selected row, and it must be editable.
            enable = selected == 1 && allEditable;
            break;
        case 'Mod-':
        case 'Cmd-':
            enable = selected >= 1 && allEditable;
            break;
        case 'App-':
            // Deleting a menu set depends on whether DeletableMenuSet finds one, not on the list's
            // selection.
            enable = DeletableMenuSet() != nullptr;
            break;
        default:
            continue;
        }
        if (enable)
            EnableMenuItem(inMenu, item);
        else
            DisableMenuItem(inMenu, item);
    }
    return noErr;
}

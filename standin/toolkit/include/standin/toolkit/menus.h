#pragma once
// In-memory menus: counted, items 1-based with text, command ID, pointer-wide reference value,
// mark, enable state and attributes. Pop-ups answer the next scripted choice.

#include "standin/toolkit/types.h"

#include <functional>
#include <string>
#include <vector>

enum : MenuAttributes {
    kMenuAttrExcludesMarkColumn = 1 << 0,
    kMenuAttrAutoDisable = 1 << 2,
    kMenuAttrCondenseSeparators = 1 << 5,
};
enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1 << 0,
    kMenuItemAttrIconDisabled = 1 << 1,
    kMenuItemAttrSubmenuParentChoosable = 1 << 2,
    kMenuItemAttrDynamic = 1 << 3,
    kMenuItemAttrNotPreviousAlternate = 1 << 4,
    kMenuItemAttrHidden = 1 << 5,
    kMenuItemAttrSeparator = 1 << 6,
    kMenuItemAttrSectionHeader = 1 << 7,
};
enum : CharParameter {
    noMark = 0,
    checkMark = 0x12,
};
enum : UInt8 { kMenuIconRefType = 6 };

OSStatus CreateNewMenu(MenuID id, MenuAttributes attributes, MenuRef* outMenu);
OSStatus RetainMenu(MenuRef menu);
OSStatus ReleaseMenu(MenuRef menu);
ItemCount GetMenuRetainCount(MenuRef menu);
Boolean IsValidMenu(MenuRef menu);
MenuID GetMenuID(MenuRef menu);
EventTargetRef GetMenuEventTarget(MenuRef menu);
OSStatus SetMenuFont(MenuRef menu, SInt16 fontID, UInt16 fontSize);
OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setThese, MenuAttributes clearThese);
OSStatus GetMenuAttributes(MenuRef menu, MenuAttributes* outAttributes);
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef title);
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outTitle);

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
    MenuCommand commandID, MenuItemIndex* outIndex);
// Inserts after `afterItem` (0: at the top).
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
    MenuItemAttributes attributes, MenuCommand commandID);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount count);
UInt16 CountMenuItems(MenuRef menu);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
OSErr SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon refCon);
// The item's icon: a type (kMenuIconRefType: an IconRef) and the value, kept as given, not retained.
using Handle = char**;
OSErr SetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, UInt8 iconType, Handle iconHandle);
OSErr GetMenuItemIconHandle(MenuRef menu, MenuItemIndex item, UInt8* outIconType, Handle* outIconHandle);
OSErr GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, URefCon* outRefCon);
OSErr SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
OSErr GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand commandID, UInt32 index, MenuRef* outMenu,
    MenuItemIndex* outIndex);
void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter mark);
void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* outMark);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setThese,
    MenuItemAttributes clearThese);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);
// Has the menu show its changed items (the pop-up record takes the texts as they now are).
OSStatus UpdateInvalidMenuItems(MenuRef menu);
OSErr SetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef submenu);
OSErr GetMenuItemHierarchicalMenu(MenuRef menu, MenuItemIndex item, MenuRef* outSubmenu);

// Sends 'menu' 8 (enable items) and 4 (opening) to the menu, then answers the next scripted
// choice: (menu ID << 16) | item, or 0 when dismissed or nothing is scripted. The modifier
// changes scripted with the choice reach the menu first ('keyb' 4 each, the keys then held).
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem);

namespace standin::toolkit {

// From now on IsMenuItemEnabled of `menu`'s items answers `query` (empty: the items' own state),
// as for a host that works its items' state out when asked.
using MenuItemEnabledQuery = std::function<bool(MenuRef menu, MenuItemIndex item)>;
void SetMenuItemEnabledQuery(MenuRef menu, MenuItemEnabledQuery query);

// The next pop-up picks `item` (0: the user dismisses it), after the modifier keys held change to
// each of `modifierChanges` in turn while it is open.
void QueuePopUpChoice(MenuItemIndex item, std::vector<UInt32> modifierChanges = {});
void ClearPopUpChoices();

struct PopUpRecord {
    MenuID menuID;
    SInt16 top;
    SInt16 left;
    MenuItemIndex popUpItem;
    std::vector<CharParameter> marks; // each item's mark while the menu was up
    std::vector<bool> enabled;        // as last shown before the choice
    std::vector<std::u16string> texts;
    std::vector<bool> hidden;
};
const std::vector<PopUpRecord>& PopUpsShown();
void ClearPopUpsShown();

// Runs `look` once while the next pop-up is open, before its choice is answered, as a user
// looking at the menu; meanwhile a window's picture shows the menu over it.
void WhileNextPopUpOpen(std::function<void()> look);

}

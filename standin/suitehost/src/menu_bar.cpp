/*
 * Loads the menu bar from a nib and addresses menu items by paths of titles joined with '^', such
 * as "^File^Open". MenuItemAt follows such a path from the root menu one title at a time,
 * descending into submenus. MenuItems walks the whole tree depth first and returns each item's
 * path, in the same form, with its enabled state.
 */
#include "standin/suitehost/host.h"

#include "standin/cf.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"
#include "standin/toolkit/nibs.h"

#include <sstream>

namespace standin::suitehost {

namespace {

std::string ItemTitle(MenuRef menu, MenuItemIndex index)
{
    CFStringRef title = nullptr;
    if (CopyMenuItemTextAsCFString(menu, index, &title) != noErr || !title)
        return {};
    std::string text = standin::cf::ToUtf8(title);
    CFRelease(title);
    return text;
}

MenuRef RootMenu()
{
    MenuRef root = AcquireRootMenu();
    if (root)
        ReleaseMenu(root); // the process keeps it
    return root;
}

// Depth first: each item is recorded before its submenu's items, and each path extends its
// parent's path with "^" and the title.
void Collect(MenuRef menu, const std::string& prefix, std::vector<std::pair<std::string, bool>>& items)
{
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
        const std::string path = prefix + "^" + ItemTitle(menu, i);
        items.emplace_back(path, IsMenuItemEnabled(menu, i));
        MenuRef submenu = nullptr;
        if (GetMenuItemHierarchicalMenu(menu, i, &submenu) == noErr && submenu)
            Collect(submenu, path, items);
    }
}

}

// The nib reference is disposed whether or not setting the menu bar succeeds. The first failing
// status is returned.
OSStatus LoadMenuBar(const std::string& nibPath)
{
    IBNibRef nib = nullptr;
    OSStatus status = standin::toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib);
    if (status != noErr)
        return status;
    status = SetMenuBarFromNib(nib, CFSTR("MenuBar"));
    DisposeNibReference(nib);
    return status;
}

MenuRef MenuItemAt(const std::string& path, MenuItemIndex* outIndex)
{
    MenuRef menu = RootMenu();
    // A leading '^' is dropped so paths from MenuItems can be looked up directly. Among items with
    // the same title, the first one matches.
    std::istringstream parts(path.rfind('^', 0) == 0 ? path.substr(1) : path);
    std::string part;
    MenuRef itemMenu = nullptr;
    MenuItemIndex itemIndex = 0;
    while (menu && std::getline(parts, part, '^')) {
        itemMenu = nullptr;
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu) && !itemMenu; ++i)
            if (ItemTitle(menu, i) == part) {
                itemMenu = menu;
                itemIndex = i;
            }
        if (!itemMenu)
            return nullptr;
        MenuRef submenu = nullptr;
        GetMenuItemHierarchicalMenu(itemMenu, itemIndex, &submenu);
        menu = submenu;
    }
    if (outIndex)
        *outIndex = itemIndex;
    return itemMenu;
}

std::vector<std::pair<std::string, bool>> MenuItems()
{
    std::vector<std::pair<std::string, bool>> items;
    if (MenuRef root = RootMenu())
        Collect(root, "", items);
    return items;
}

}

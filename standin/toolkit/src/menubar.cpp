/*
 * Keeps process-wide menu bar state: a retained root menu, visibility with a history of actual
 * changes, and a nesting depth for suspended screen updates. Held redraws are released when the
 * outermost enable brings the depth back to zero.
 */
#include "internal.h"
#include "standin/toolkit/menubar.h"

namespace {

struct MenuBarState {
    MenuRef root = nullptr;
    bool visible = true;
    std::vector<standin::toolkit::MenuBarChange> history;
    int updatesDisabled = 0;
};

MenuBarState& State()
{
    static MenuBarState state;
    return state;
}

}

// The caller receives its own retain and must release it; null when no root is set.
MenuRef AcquireRootMenu()
{
    MenuRef root = State().root;
    if (root)
        RetainMenu(root);
    return root;
}

Boolean IsMenuBarVisible() { return State().visible; }

// Repeats are ignored, so the history only logs actual changes.
void ShowMenuBar()
{
    if (State().visible)
        return;
    State().visible = true;
    State().history.push_back(standin::toolkit::MenuBarChange::shown);
}

void HideMenuBar()
{
    if (!State().visible)
        return;
    State().visible = false;
    State().history.push_back(standin::toolkit::MenuBarChange::hidden);
}

void DisableScreenUpdates() { ++State().updatesDisabled; }

void EnableScreenUpdates()
{
    // Enables at depth zero are ignored and redraws are released only on the step to zero; two
    // disables and two enables release once.
    if (State().updatesDisabled > 0 && --State().updatesDisabled == 0)
        standin::toolkit::detail::ReleaseHeldRedraws();
}

namespace standin::toolkit {

void SetRootMenu(MenuRef menu)
{
    // Retains before releasing, so setting the current root again keeps it alive.
    if (menu)
        RetainMenu(menu);
    if (State().root)
        ReleaseMenu(State().root);
    State().root = menu;
}

// Builds a new root with one item per menu, titled from that menu and holding it as submenu.
// SetRootMenu takes its own retain, and the final ReleaseMenu balances CreateNewMenu.
void SetRootMenuFromMenus(const std::vector<MenuRef>& menus)
{
    MenuRef root = nullptr;
    if (CreateNewMenu(0, 0, &root) != noErr)
        return;
    for (MenuRef menu : menus) {
        CFStringRef title = nullptr;
        CopyMenuTitleAsCFString(menu, &title);
        MenuItemIndex index = 0;
        AppendMenuItemTextWithCFString(root, title, 0, 0, &index);
        if (title)
            CFRelease(title);
        SetMenuItemHierarchicalMenu(root, index, menu);
    }
    SetRootMenu(root);
    ReleaseMenu(root);
}

const std::vector<MenuBarChange>& MenuBarHistory() { return State().history; }
void ClearMenuBarHistory() { State().history.clear(); }
int ScreenUpdatesDisabledDepth() { return State().updatesDisabled; }

}

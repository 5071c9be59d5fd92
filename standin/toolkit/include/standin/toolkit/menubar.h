#pragma once
// The process's menu bar (a root menu whose items carry the menus as submenus), its visibility,
// and the nested screen-update switch. Main thread only.

#include "standin/toolkit/types.h"

#include <vector>

// The process's root menu, retained for the caller; null until the host sets one.
MenuRef AcquireRootMenu();
Boolean IsMenuBarVisible();
void ShowMenuBar();
void HideMenuBar();

// Nested: updates resume when every disable has been matched by an enable.
void DisableScreenUpdates();
void EnableScreenUpdates();

namespace standin::toolkit {

// The host installs its menu bar (retained; null removes it). The bar starts visible.
void SetRootMenu(MenuRef menu);
// A new root menu with one item per menu, titled as the menu, the menu as its submenu
// (SetMenuBarFromNib does this).
void SetRootMenuFromMenus(const std::vector<MenuRef>& menus);
// No menu bar: the root menu and the menus a nib's menu bar made are released.
void ClearMenuBar();

enum class MenuBarChange { shown, hidden };
// Every show or hide that changed the bar's visibility, oldest first.
const std::vector<MenuBarChange>& MenuBarHistory();
void ClearMenuBarHistory();

// 0 while updates run; the nesting depth of disables otherwise.
int ScreenUpdatesDisabledDepth();

}

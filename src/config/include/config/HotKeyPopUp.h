#pragma once
// The shortcuts pop-up shared by every menu row: its items (1 keyboard shortcut, 3-6 mouse
// buttons, 8-10 device buttons, 12 clear; 2, 7 and 11 separators) and the modifier keys that its
// button items show while it is open.

#include "config/AssignShortcut.h"
#include "menus/seams/Text.h"
#include "standin/toolkit/menus.h"

namespace orbimenu {

inline constexpr MenuItemIndex kKeyboardShortcutItem = 1;
inline constexpr MenuItemIndex kPrimaryButtonItem = 3;
inline constexpr MenuItemIndex kSecondaryButtonItem = 4;
inline constexpr MenuItemIndex kClearShortcutItem = 12;

// Takes over the caller's reference (releasing the pop-up held so far), condenses its separators
// and moves each item's command ID into its reference value, so that choosing an item sends no
// command.
void InstallHotKeyMenu(MenuRef menu);
// The pop-up installed last; none before the first.
MenuRef InstalledHotKeyMenu();
// Rewrites the button items for the modifier keys held: glyphs, a space, the name, then spaces so
// the item keeps its width; the primary button needs a modifier other than control alone, the
// secondary any modifier.
void ShowModifiersOnButtons(MenuRef menu, UInt32 modifiers);
// The hot-key text of a chosen button item as it now reads: its glyphs and name joined by one space.
PPx::CFString ButtonHotKeyText(MenuRef menu, MenuItemIndex item);
// A button item chosen in the pop-up: assigned with the modifiers it shows, unless the menu has
// that hot key already; another menu's or a reserved one goes to the conflict sheet.
void AssignButton(const MenuHotKeyFields& fields, ControlRef list, MenuItemIndex item);

}

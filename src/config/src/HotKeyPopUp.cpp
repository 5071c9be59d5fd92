/*
 * Works the pop-up menu of hot-key buttons, held through sHotKeyMenu. InstallHotKeyMenu takes the
 * menu once and moves each item's command number into its refcon. ShowModifiersOnButtons relabels
 * the button items with the glyphs of the modifiers now held, and enables or disables the two
 * mouse-button items. ButtonHotKeyText rebuilds an item's hot-key text from its substrings.
 * AssignButton uses that text to start assigning the shortcut, unless it is the menu's own.
 */
#include "config/HotKeyPopUp.h"

#include "menus/HotKeyText.h"

#include <memory>
#include <string>

namespace orbimenu {

namespace {

// Room for the glyphs ModifierGlyphString writes; `count` goes in as this room and comes back as
// the number written.
constexpr long kMaxGlyphs = 4;

// An index past the array gives an empty string.
std::wstring Part(const PPx::CFArray& parts, CFIndex index)
{
    return index < parts.GetCount() ? WideText(static_cast<CFStringRef>(parts.GetValueAt(index))) : std::wstring();
}

}

MenuRef InstalledHotKeyMenu()
{
    return sHotKeyMenu().Get();
}

void InstallHotKeyMenu(MenuRef menu)
{
    // Adopted even when null, so a null menu replaces the one held before.
    sHotKeyMenu().Adopt(menu);
    if (!menu)
        return;
    ChangeMenuAttributes(menu, kMenuAttrCondenseSeparators, 0);
    // Each item's command number is kept in its refcon and its command ID set to 0. A menu with no
    // items leaves the loop empty.
    for (MenuItemIndex item = CountMenuItems(menu); item >= 1; --item) {
        MenuCommand command = 0;
        GetMenuItemCommandID(menu, item, &command);
        SetMenuItemRefCon(menu, item, reinterpret_cast<URefCon>(static_cast<std::uintptr_t>(command)));
        SetMenuItemCommandID(menu, item, 0);
    }
}

void ShowModifiersOnButtons(MenuRef menu, UInt32 modifiers)
{
    if (!menu)
        return;
    // Spaces after the name, one fewer for each glyph in front. With four spaces here and two
    // glyphs, two are left.
    const std::wstring spaces = kExtraSpaces;
    for (MenuItemIndex item = kPrimaryButtonItem; item <= CountMenuItems(menu); ++item) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, item, &attributes);
        if (item == kClearShortcutItem || (attributes & (kMenuItemAttrSeparator | kMenuItemAttrSectionHeader)))
            continue;
        UniChar glyphs[kMaxGlyphs] {};
        long count = kMaxGlyphs;
        const std::wstring glyphText = WideText(ModifierGlyphString(modifiers, glyphs, &count).Get());
        // The secondary button needs at least one modifier.
        if (item == kSecondaryButtonItem) {
            if (count >= 1)
                EnableMenuItem(menu, item);
            else
                DisableMenuItem(menu, item);
        } else if (item == kPrimaryButtonItem) {
            // A control-click is the secondary click.
            const bool enabled = glyphText.size() > 2 || (!glyphText.empty() && !(modifiers & controlKey));
            if (enabled)
                EnableMenuItem(menu, item);
            else
                DisableMenuItem(menu, item);
        }
        // The second substring of the item is taken as its name.
        const std::wstring name = Part(MenuItemSubstrings(menu, item), 1);
        const std::wstring text = glyphText + name + spaces.substr(std::size_t(count));
        SetMenuItemTextWithCFString(menu, item, CFText(text).Get());
    }
    UpdateInvalidMenuItems(menu);
}

void AssignButton(const MenuHotKeyFields& fields, ControlRef list, MenuItemIndex item)
{
    // The text comes from the installed pop-up, not from `list`; the menu's own hot key needs no
    // assignment.
    const PPx::CFString newText = ButtonHotKeyText(sHotKeyMenu().Get(), item);
    if (IsMenusOwnHotKey(*fields.menu, newText))
        return;
    auto assignment = std::make_unique<AssignOtherShortcut>(fields.menu, fields.record, fields.itemNumber, fields.text,
        newText, list, item);
    SetDeviceInfoFromMenuValue(item, &assignment->NewRecord());
    assignment->NewRecord().set_Modifier(Wide(GetModifierString(newText)));
    // AssignOrConfirm takes the assignment, which either applies it or first asks.
    AssignOrConfirm(std::move(assignment), list, newText, fields.menu->Name());
}

PPx::CFString ButtonHotKeyText(MenuRef menu, MenuItemIndex item)
{
    const PPx::CFArray parts = MenuItemSubstrings(menu, item);
    std::wstring text;
    // Substrings joined with kModifiersSeparator between them: "A", "B" gives "A", the separator,
    // then "B".
    for (CFIndex i = 0; i < parts.GetCount(); ++i) {
        if (i > 0)
            text += kModifiersSeparator;
        text += Part(parts, i);
    }
    return CFText(text);
}

}

#pragma once
// The hot-key pop-up menu that names mouse and device buttons. Only the configuration window
// installs one; without it every item reads as an empty text.
// Items: 1 keyboard, 2-6 mouse buttons (Key = item - 2), 8-10 device buttons (Key = item - 7),
// 12 clears the shortcut.

#include <memory>
#include <string>

namespace orbimenu {

class HotKeyMenu {
public:
    virtual ~HotKeyMenu() = default;
    virtual unsigned short CountItems() const = 0;
    // The text of item `item`, counted from 1; empty when it cannot be had.
    virtual std::wstring ItemText(unsigned short item) const = 0;
};

// Installs the menu shared by every menu row (the previous one is released); null uninstalls.
void SetShortcutsMenu(std::unique_ptr<HotKeyMenu> menu);
const HotKeyMenu* ShortcutsMenu();

}

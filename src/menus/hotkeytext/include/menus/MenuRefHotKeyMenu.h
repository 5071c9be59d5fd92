#pragma once
// The shortcuts pop-up of the configuration window's nib, read as the hot-key menu.

#include "menus/HotKeyMenu.h"
#include "standin/toolkit/menus.h"

namespace orbimenu {

class MenuRefHotKeyMenu : public HotKeyMenu {
public:
    // Holds the menu for as long as it is installed.
    explicit MenuRefHotKeyMenu(MenuRef menu);
    ~MenuRefHotKeyMenu() override;
    MenuRefHotKeyMenu(const MenuRefHotKeyMenu&) = delete;
    MenuRefHotKeyMenu& operator=(const MenuRefHotKeyMenu&) = delete;

    unsigned short CountItems() const override;
    std::wstring ItemText(unsigned short item) const override;

private:
    MenuRef mMenu;
};

}

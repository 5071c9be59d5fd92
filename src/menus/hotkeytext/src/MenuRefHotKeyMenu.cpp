/*
 * Reads a menu reference as the hot-key menu; it retains the menu while held, and a null menu
 * counts no items and gives empty texts.
 */
#include "menus/MenuRefHotKeyMenu.h"

#include "menus/seams/FileRef.h"
#include "standin/ppx.h"

namespace orbimenu {

MenuRefHotKeyMenu::MenuRefHotKeyMenu(MenuRef menu) : mMenu(menu)
{
    if (mMenu)
        RetainMenu(mMenu);
}

MenuRefHotKeyMenu::~MenuRefHotKeyMenu()
{
    if (mMenu)
        ReleaseMenu(mMenu);
}

unsigned short MenuRefHotKeyMenu::CountItems() const
{
    return mMenu ? CountMenuItems(mMenu) : 0;
}

std::wstring MenuRefHotKeyMenu::ItemText(unsigned short item) const
{
    CFStringRef text = nullptr;
    if (!mMenu || CopyMenuItemTextAsCFString(mMenu, item, &text) != noErr || !text)
        return {};
    PPx::CFString held(text, PPx::retain_No);
    // Returned text goes through UTF-8 into the wide form.
    return FromUtf8(held.GetUTF8());
}

}

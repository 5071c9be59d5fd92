/*
 * A separator row for the menu list: it has no file and no hot key record, and shows empty text in
 * its hot key and text columns.
 */
#include "config/orbimenuSeparatorMac.h"

orbimenuMenuSeparatorMac::orbimenuMenuSeparatorMac()
    : orbimenuMenu(PPx::FSObject(), nullptr), orbimenuMenuMac(PPx::FSObject(), nullptr),
      orbimenuUserMenu(PPx::FSObject(), nullptr), orbimenuUserMenuMac(PPx::FSObject(), nullptr)
{
}

CFStringRef orbimenuMenuSeparatorMac::CopyText(HotKeyTag, const DataBrowser&) const
{
    return static_cast<CFStringRef>(CFRetain(CFSTR("")));
}

CFStringRef orbimenuMenuSeparatorMac::CopyText(TextTag, const DataBrowser&) const
{
    return static_cast<CFStringRef>(CFRetain(CFSTR("")));
}

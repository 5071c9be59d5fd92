// The model's factories in programs that carry the configuration window (the core library): the
// command palettes, URL commands, menus and menu sets are the window's rows.

#include "config/orbimenuCmdMac.h"
#include "config/orbimenuMenuCmdsMac.h"
#include "config/orbimenuMenuMac.h"
#include "config/orbimenuMenuSetMac.h"
#include "menus/orbimenuUserMenu.h"

#include <cstdio>

namespace {

// The URL takes over the created reference. Text that is not a URL gives an invalid URL rather
// than an exception.
PPx::CFURL URLFrom(CFStringRef text)
{
    return PPx::CFURL(CFURLCreateWithString(nullptr, text, nullptr), PPx::retain_No);
}

}

orbimenuMenuCmds* orbimenuMenuCmds::CreateCmdSet(const PPx::CFString& setName)
{
    return new orbimenuMenuCmdsMac(setName);
}

orbimenuCmd* orbimenuMenuCmds::CreateCmd(const PPx::CFString& reference)
{
    CFStringRef text = reference.UseRef();
    try {
        // The text is first tried as it stands. If it fails, for example because it holds a space,
        // it is percent-escaped as UTF-8 and tried again.
        PPx::CFURL url = URLFrom(text);
        if (!url.IsValid()) {
            const PPx::CFString escaped(
                CFURLCreateStringByAddingPercentEscapes(nullptr, text, nullptr, nullptr, kCFStringEncodingUTF8),
                PPx::retain_No);
            url = URLFrom(escaped.UseRef());
            url.UseRef();
        }
        const PPx::CFString scheme(CFURLCopyScheme(url.Get()), PPx::retain_No);
        // Text with no scheme, even after escaping, gives no command.
        if (!scheme.IsValid())
            return nullptr;
        return new orbimenuCmdMac(url.Get());
    } catch (const std::exception&) {
        std::fputs("Could not create cmd for: ", stdout);
        std::fflush(stdout);
        CFShow(text);
        return nullptr;
    }
}

orbimenuMenu* orbimenuMenu::CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey)
{
    return new orbimenuMenuMac(file, hotKey);
}

orbimenuUserMenu* orbimenuUserMenu::CreateMenu(const PPx::FSObject& file, HotKeys::c_HotKeyType* hotKey)
{
    return new orbimenuUserMenuMac(file, hotKey);
}

orbimenuMenuSet* orbimenuMenuSet::MakeOne(const PPx::CFString& setName, const PPx::CFString& alias)
{
    return orbimenuMenuSetMac::MakeOne(setName, alias);
}

/*
 * Gives a URL the behaviour of a menu command. Its name comes from Launch Services or the URL's
 * last path component, its tooltip is that name or its POSIX path, it is stored as the URL's
 * string, and its icon comes from GetURLIcon. Running it depends on the scheme. A "script" URL's
 * decoded net location goes to osascript after -e, and a local ".scpt" file goes to osascript as a
 * path. Every other URL goes to LSOpenCFURLRef. RunScriptRunner hands the argument list to
 * RunAndWait.
 */
#include "URLCommand.h"

#include "ChildProcess.h"

#include "IconUtils.h"
#include "menus/seams/Text.h"
#include "standin/launch.h"

namespace {

// Wraps a string from a Copy or Create call without another retain, so the wrapper releases the
// one reference the string came with. A null input gives a wrapper that reports itself invalid.
PPx::CFString Take(CFStringRef text)
{
    return PPx::CFString(text, PPx::retain_No);
}

bool Is(CFStringRef text, const char* wanted)
{
    // A null text never matches. The comparison uses no options, so it is case-sensitive.
    return text && CFStringCompare(text, PPx::CFString(wanted).UseRef(), 0) == kCFCompareEqualTo;
}

}

URLCommand::URLCommand(CFURLRef url) : mURL(url, PPx::retain_Yes) {}

PPx::CFString URLCommand::Name() const
{
    CFURLRef url = mURL.UseRef();
    CFStringRef display = nullptr;
    // Launch Services' name is used only when the call succeeds and actually yields a string.
    if (LSCopyDisplayNameForURL(url, &display) == noErr && display)
        return Take(display);
    const PPx::CFURL bare(CFURLCreateCopyDeletingPathExtension(nullptr, url), PPx::retain_No);
    return Take(CFURLCopyLastPathComponent(bare.IsValid() ? bare.UseRef() : url));
}

PPx::CFString URLCommand::Tooltip(UInt16 index) const
{
    if (index == 0)
        return Name();
    // Any index other than 0 gives the path, for example "/tmp/Tools/run.scpt".
    return Take(CFURLCopyFileSystemPath(mURL.UseRef(), kCFURLPOSIXPathStyle));
}

void URLCommand::AssignTo(MenuXML::c_MenuItemType* item) const
{
    item->set_MenuItemType(orbimenu::WideText(CFURLGetString(mURL.UseRef())));
}

std::unique_ptr<orbimenu::ImageToken> URLCommand::GetIconImage(const PPx::CFString&, orbimenuCmd::IconState) const
{
    return std::unique_ptr<orbimenu::ImageToken>(::GetURLIcon(mURL));
}

void URLCommand::DoCmdAction(const MenuXML::c_TargetAppType&, Trelvo::Hudlet*) const
{
    CFURLRef url = mURL.UseRef();
    const PPx::CFString scheme = Take(CFURLCopyScheme(url));
    if (!scheme.IsValid())
        return;
    if (Is(scheme.Get(), "script")) {
        const PPx::CFString location = Take(CFURLCopyNetLocation(url));
        if (!location.IsValid())
            return;
        const PPx::CFString text = Take(CFURLCreateStringByReplacingPercentEscapes(nullptr, location.Get(), CFSTR("")));
        if (text.IsValid())
            RunScriptRunner({ "-e", text.GetUTF8() });
        return;
    }
    // Only a script file on this machine runs: a web address whose path ends in ".scpt" is opened,
    // never taken for a local path.
    const PPx::CFString extension = Take(CFURLCopyPathExtension(url));
    if (Is(scheme.Get(), "file") && Is(extension.Get(), "scpt")) {
        const PPx::CFString path = Take(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
        if (path.IsValid())
            RunScriptRunner({ path.GetUTF8() });
        return;
    }
    // The result is ignored, so a URL that cannot be opened fails silently.
    LSOpenCFURLRef(url, nullptr);
}

void RunScriptRunner(const std::vector<std::string>& arguments)
{
    RunAndWait("osascript", arguments);
}

/*
 * Keeps the help tag delay in an atomic, initially 1, and records help book registrations and page
 * requests for tests, each in its own RecordedCalls list.
 */
#include "standin/help.h"

#include "standin/core/recorded_calls.h"

#include <atomic>
#include <filesystem>

namespace {

std::atomic<Duration> gTagDelay { 1 };

standin::RecordedCalls<std::string>& Registered()
{
    static standin::RecordedCalls<std::string> books;
    return books;
}

}

OSStatus HMGetTagDelay(Duration* outDelay)
{
    // A null output pointer is rejected with paramErr.
    if (!outDelay)
        return paramErr;
    *outDelay = gTagDelay;
    return noErr;
}

OSStatus HMSetTagDelay(Duration inDelay)
{
    gTagDelay = inDelay;
    return noErr;
}

OSStatus AHRegisterHelpBook(const FSRef* appBundleRef)
{
    if (!appBundleRef)
        return paramErr;
    UInt8 path[4096];
    // A reference that cannot be turned into a path also reports fnfErr.
    if (FSRefMakePath(appBundleRef, path, sizeof path) != noErr)
        return fnfErr;
    std::string bundle(reinterpret_cast<char*>(path));
    std::error_code error;
    // The error_code overload makes filesystem errors return false instead of throwing, so they
    // too become fnfErr.
    if (!std::filesystem::is_regular_file(std::filesystem::path(bundle) / "Contents" / "Info.plist", error))
        return fnfErr;
    // Registering the same bundle twice records it twice.
    Registered().Record(std::move(bundle));
    return noErr;
}

namespace {

standin::RecordedCalls<standin::help::PageOpened>& Opened()
{
    static standin::RecordedCalls<standin::help::PageOpened> pages;
    return pages;
}

std::string Utf8(CFStringRef text)
{
    return text ? standin::cf::ToUtf8(text) : std::string();
}

}

OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor)
{
    if (!bookName)
        return paramErr;
    // A null path or anchor goes through Utf8 and is recorded as an empty string.
    Opened().Record({ Utf8(bookName), Utf8(path), Utf8(anchor) });
    return noErr;
}

namespace standin::help {

std::vector<PageOpened> PagesOpened() { return Opened().Snapshot(); }

void ClearPagesOpened() { Opened().Clear(); }

std::vector<std::string> RegisteredHelpBooks() { return Registered().Snapshot(); }

}

#include "standin/help.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace {

std::atomic<Duration> gTagDelay { 1 };

struct Books {
    std::mutex mutex;
    std::vector<std::string> paths;
};

Books& Registered()
{
    static Books books;
    return books;
}

}

OSStatus HMGetTagDelay(Duration* outDelay)
{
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
    if (FSRefMakePath(appBundleRef, path, sizeof path) != noErr)
        return fnfErr;
    std::string bundle(reinterpret_cast<char*>(path));
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(bundle) / "Contents" / "Info.plist", error))
        return fnfErr;
    auto& books = Registered();
    std::lock_guard lock(books.mutex);
    books.paths.push_back(bundle);
    return noErr;
}

namespace {

struct Pages {
    std::mutex mutex;
    std::vector<standin::help::PageOpened> opened;
};

Pages& Opened()
{
    static Pages pages;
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
    auto& pages = Opened();
    std::lock_guard lock(pages.mutex);
    pages.opened.push_back({ Utf8(bookName), Utf8(path), Utf8(anchor) });
    return noErr;
}

namespace standin::help {

std::vector<PageOpened> PagesOpened()
{
    auto& pages = Opened();
    std::lock_guard lock(pages.mutex);
    return pages.opened;
}

void ClearPagesOpened()
{
    auto& pages = Opened();
    std::lock_guard lock(pages.mutex);
    pages.opened.clear();
}


std::vector<std::string> RegisteredHelpBooks()
{
    auto& books = Registered();
    std::lock_guard lock(books.mutex);
    return books.paths;
}

}

#include "standin/help.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace {

std::atomic<Duration> gTagDelay { 1 };

struct Books {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<standin::help::HelpPage> pages;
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

OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor)
{
    if (!bookName)
        return paramErr;
    standin::help::HelpPage page;
    page.book = standin::cf::ToUtf8(bookName);
    page.hasPath = path != nullptr;
    page.path = path ? standin::cf::ToUtf8(path) : std::string();
    page.hasAnchor = anchor != nullptr;
    page.anchor = anchor ? standin::cf::ToUtf8(anchor) : std::string();
    auto& books = Registered();
    std::lock_guard lock(books.mutex);
    books.pages.push_back(std::move(page));
    return noErr;
}

namespace standin::help {

std::vector<HelpPage> PagesShown()
{
    auto& books = Registered();
    std::lock_guard lock(books.mutex);
    return books.pages;
}

void ClearPagesShown()
{
    auto& books = Registered();
    std::lock_guard lock(books.mutex);
    books.pages.clear();
}

std::vector<std::string> RegisteredHelpBooks()
{
    auto& books = Registered();
    std::lock_guard lock(books.mutex);
    return books.paths;
}

}

/*
 * Builds recent-items submenus from the system's recent-items property list. CreateMetaMenu picks
 * the list by submenu id, reads and parses the file, and turns each entry into a URL item of a new
 * record. GetMetaMenu takes that record over and trims it to what a menu may hold. The list's
 * layout depends on the system version, which is decided once per process under a mutex and can be
 * forgotten for tests.
 */
#include "menus/orbimenuMenu.h"

#include "menus/seams/Environment.h"
#include "menus/seams/Errors.h"
#include "standin/cf.h"
#include "standin/core/read_file.h"
#include "standin/ppx.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace {

std::mutex& VersionGuard()
{
    static std::mutex guard;
    return guard;
}

std::optional<bool>& Pre_10_4Flag()
{
    static std::optional<bool> pre_10_4;
    return pre_10_4;
}

// The list's format follows the system version, decided once per process.
bool Pre_10_4()
{
    std::lock_guard<std::mutex> lock(VersionGuard());
    std::optional<bool>& pre_10_4 = Pre_10_4Flag();
    // The first caller decides and later calls reuse the answer; the lock keeps two threads from
    // deciding at once.
    if (!pre_10_4)
        pre_10_4 = orbimenu::Env().SystemVersion() <= 0x103F;
    return *pre_10_4;
}

CFTypeRef Value(CFDictionaryRef dictionary, const char* key, CFTypeID type)
{
    CFTypeRef value = CFDictionaryGetValue(dictionary, standin_CFSTR(key));
    // A missing key and a value of another type both give null, so callers check only for null.
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

// The list is not cut to a menu's eight items here: the addressing accessor grows the list.
void AppendItem(MenuXML::c_Menu& record, const std::wstring& url)
{
    record.get_MenuItem(record.size_MenuItem()).set_MenuItemType(url);
}

}

namespace orbimenu::detail {
void ForgetSystemVersion()
{
    std::lock_guard<std::mutex> lock(VersionGuard());
    Pre_10_4Flag().reset();
}
}

MenuXML::c_Menu* orbimenuMenu::CreateMetaMenu(const PPx::CFString&, const PPx::CFString& id)
{
    const bool pre = Pre_10_4();
    const char* key = nullptr;
    // Only the two recent-items ids have a list; the older layout uses the short keys.
    if (orbimenu::Equals(id, kMRUDocsSubmenu))
        key = pre ? "docs" : "Documents";
    else if (orbimenu::Equals(id, kMRUAppsSubmenu))
        key = pre ? "apps" : "Applications";
    else
        return nullptr;

    const PPx::FSObject listFile = orbimenu::Child(orbimenu::Env().PreferencesFolder(), L"com.apple.recentitems.plist");
    if (!listFile.Exists())
        return nullptr;
    // The read is capped at the property-list byte limit. A file that cannot be read within it
    // gives null, as does text that does not parse to a dictionary.
    const standin::FileRead read = standin::ReadUserFile(listFile.GetPOSIXPath(), standin::kMostPropertyListBytes);
    if (!read.ok())
        return nullptr;
    const std::string& bytes = read.bytes;
    const PPx::CFWrapper<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())), PPx::retain_No);
    const PPx::CFWrapper<CFPropertyListRef> list(
        CFPropertyListCreateFromXMLData(nullptr, data.Get(), kCFPropertyListImmutable, nullptr), PPx::retain_No);
    if (!list.IsValid() || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID())
        return nullptr;
    CFDictionaryRef root = static_cast<CFDictionaryRef>(list.Get());

    auto record = std::make_unique<MenuXML::c_Menu>();
    if (pre) {
        auto paths = static_cast<CFArrayRef>(Value(root, key, CFArrayGetTypeID()));
        if (!paths)
            return nullptr;
        for (CFIndex i = 0; i < CFArrayGetCount(paths); ++i) {
            auto path = static_cast<CFStringRef>(CFArrayGetValueAtIndex(paths, i));
            if (!path || CFGetTypeID(path) != CFStringGetTypeID())
                continue;
            AppendItem(*record, L"file://" + orbimenu::WideText(path));
        }
        return record.release();
    }
    // Newer layout: a dictionary under the key whose "CustomListItems" array holds entries with
    // alias data. Each alias is resolved, and a target that no longer exists is skipped.
    auto kind = static_cast<CFDictionaryRef>(Value(root, key, CFDictionaryGetTypeID()));
    auto entries = kind ? static_cast<CFArrayRef>(Value(kind, "CustomListItems", CFArrayGetTypeID())) : nullptr;
    if (!entries)
        return nullptr;
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(entries, i));
        auto alias = entry && CFGetTypeID(entry) == CFDictionaryGetTypeID()
            ? static_cast<CFDataRef>(Value(entry, "Alias", CFDataGetTypeID()))
            : nullptr;
        // An entry that is not a dictionary, or that lacks alias data, ends the read with the
        // nil-reference error instead of being skipped.
        if (!alias)
            orbimenu::ThrowNilReference();
        const std::string aliasData(reinterpret_cast<const char*>(CFDataGetBytePtr(alias)),
            std::size_t(CFDataGetLength(alias)));
        const PPx::FSObject resolved = orbimenu::Env().ResolveAlias(aliasData);
        if (!resolved.Exists())
            continue;
        // The URL functions' text: percent-escaped, with a trailing "/" for a folder or bundle.
        AppendItem(*record, orbimenu::WideText(CFURLGetString(resolved.GetURL().Get())));
    }
    return record.release();
}

trl::auto_retained<orbimenuMenu> orbimenuMenu::GetMetaMenu(MenuXML::c_Menu* record)
{
    if (!record)
        return {};
    std::unique_ptr<MenuXML::c_Menu> owned(record);
    trl::auto_retained<orbimenuMenu> menu(
        new orbimenuMenu(orbimenu::Child(orbimenu::DefaultsFolderRef(), L"MetaMenu"), nullptr));
    // Drops trailing items until the record meets its occurrence limits; with a limit of eight, a
    // list of eleven loses three.
    for (std::size_t n = owned->size_MenuItem(); n > 0 && !owned->is_occurs_ok(); --n)
        owned->delete_MenuItem(owned->size_MenuItem() - 1);
    menu->mRecord = std::move(owned);
    return menu;
}

#include "string_object.h"

#include <standin/cf/bundle.h>
#include <standin/cf/collections.h>
#include <standin/cf/preferences.h>
#include <standin/cf/url.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>
#include <unistd.h>

using namespace standin::cf;

const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace {

struct PendingChanges {
    std::mutex mutex;
    // file path -> key -> value (null: removed); values are retained.
    std::map<std::string, std::map<std::u16string, CFTypeRef>> files;
};

PendingChanges& Pending()
{
    static auto* pending = new PendingChanges;
    return *pending;
}

std::string DomainName(CFStringRef applicationID)
{
    if (!applicationID || CFEqual(applicationID, kCFPreferencesCurrentApplication)) {
        CFStringRef id = CFBundleGetIdentifier(CFBundleGetMainBundle());
        std::string name = ToUtf8(id);
        return name.empty() ? "standin.unidentified" : name;
    }
    if (CFEqual(applicationID, kCFPreferencesAnyApplication))
        return ".GlobalPreferences";
    return ToUtf8(applicationID);
}

bool IsSafeDomain(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

CFMutableDictionaryRef ReadFile(const std::string& path)
{
    CFPropertyListRef plist = ReadPropertyListFile(path, kCFPropertyListMutableContainers);
    if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID())
        return static_cast<CFMutableDictionaryRef>(const_cast<void*>(plist));
    if (plist)
        CFRelease(plist);
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

}

namespace standin::cf {

std::string PreferencesFilePath(CFStringRef applicationID, CFStringRef hostName)
{
    const char* home = std::getenv("HOME");
    std::string domain = DomainName(applicationID);
    if (!home || !*home || !IsSafeDomain(domain))
        return {};
    std::string folder = std::string(home) + "/Library/Preferences";
    if (hostName && CFEqual(hostName, kCFPreferencesCurrentHost)) {
        char host[256] = "localhost";
        gethostname(host, sizeof host - 1);
        return folder + "/ByHost/" + domain + "." + host + ".plist";
    }
    return folder + "/" + domain + ".plist";
}

}

CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef, CFStringRef hostName)
{
    if (!key)
        return nullptr;
    std::string path = PreferencesFilePath(applicationID, hostName);
    if (path.empty())
        return nullptr;
    {
        auto& pending = Pending();
        std::lock_guard lock(pending.mutex);
        auto file = pending.files.find(path);
        if (file != pending.files.end()) {
            auto entry = file->second.find(Characters(key));
            if (entry != file->second.end())
                return entry->second ? CFRetain(entry->second) : nullptr;
        }
    }
    CFMutableDictionaryRef contents = ReadFile(path);
    CFTypeRef value = CFDictionaryGetValue(contents, key);
    if (value)
        CFRetain(value);
    CFRelease(contents);
    return value;
}

void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef,
    CFStringRef hostName)
{
    if (!key)
        return;
    std::string path = PreferencesFilePath(applicationID, hostName);
    if (path.empty())
        return;
    CFPropertyListRef copy = value ? CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable) : nullptr;
    if (value && !copy)
        return; // not a property-list value
    auto& pending = Pending();
    std::lock_guard lock(pending.mutex);
    auto& slot = pending.files[path][Characters(key)];
    if (slot)
        CFRelease(slot);
    slot = copy;
}

Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef, CFStringRef hostName)
{
    std::string path = PreferencesFilePath(applicationID, hostName);
    if (path.empty())
        return false;
    auto& pending = Pending();
    std::lock_guard lock(pending.mutex);
    auto file = pending.files.find(path);
    if (file == pending.files.end())
        return true;
    CFMutableDictionaryRef contents = ReadFile(path);
    for (auto& [key, value] : file->second) {
        CFStringRef k = CreateString(key);
        if (value)
            CFDictionarySetValue(contents, k, value);
        else
            CFDictionaryRemoveValue(contents, k);
        CFRelease(k);
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    bool ok = WritePropertyListFile(path, contents);
    CFRelease(contents);
    if (ok) {
        for (auto& [key, value] : file->second)
            if (value)
                CFRelease(value);
        pending.files.erase(file);
    }
    return ok;
}

CFArrayRef CFPreferencesCopyKeyList(CFStringRef applicationID, CFStringRef, CFStringRef hostName)
{
    std::string path = PreferencesFilePath(applicationID, hostName);
    if (path.empty())
        return nullptr;
    CFMutableDictionaryRef contents = ReadFile(path);
    {
        auto& pending = Pending();
        std::lock_guard lock(pending.mutex);
        auto file = pending.files.find(path);
        if (file != pending.files.end())
            for (auto& [key, value] : file->second) {
                CFStringRef k = CreateString(key);
                if (value)
                    CFDictionarySetValue(contents, k, value);
                else
                    CFDictionaryRemoveValue(contents, k);
                CFRelease(k);
            }
    }
    CFIndex count = CFDictionaryGetCount(contents);
    std::vector<const void*> keys(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(contents, keys.data(), nullptr);
    CFArrayRef result = count ? CFArrayCreate(nullptr, keys.data(), count, &kCFTypeArrayCallBacks) : nullptr;
    CFRelease(contents);
    return result;
}

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID)
{
    return CFPreferencesCopyValue(key, applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    CFPreferencesSetValue(key, value, applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID)
{
    return CFPreferencesSynchronize(applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = false;
    CFPropertyListRef value = CFPreferencesCopyAppValue(key, applicationID);
    if (!value)
        return 0;
    CFIndex result = 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        double d = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &d);
        int i = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &i);
        result = i;
        if (keyExistsAndHasValidFormat)
            *keyExistsAndHasValidFormat = true;
    }
    CFRelease(value);
    return result;
}

Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = false;
    CFPropertyListRef value = CFPreferencesCopyAppValue(key, applicationID);
    if (!value)
        return false;
    bool valid = true, result = false;
    CFTypeID type = CFGetTypeID(value);
    if (type == CFBooleanGetTypeID()) {
        result = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    } else if (type == CFNumberGetTypeID()) {
        double d = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &d);
        result = d != 0;
    } else if (type == CFStringGetTypeID()) {
        auto s = static_cast<CFStringRef>(value);
        if (CFStringCompare(s, CFSTR("true"), kCFCompareCaseInsensitive) == 0
            || CFStringCompare(s, CFSTR("yes"), kCFCompareCaseInsensitive) == 0)
            result = true;
        else if (CFStringCompare(s, CFSTR("false"), kCFCompareCaseInsensitive) == 0
            || CFStringCompare(s, CFSTR("no"), kCFCompareCaseInsensitive) == 0)
            result = false;
        else
            valid = false;
    } else {
        valid = false;
    }
    CFRelease(value);
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return valid && result;
}

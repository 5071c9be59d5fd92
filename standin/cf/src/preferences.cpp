/*
 * Keeps CFPreferences values in one XML property-list file per domain under
 * $HOME/Library/Preferences, or under its ByHost folder for the current host, with names built by
 * DomainName and PreferencesFilePath. Setting a value only records a deep copy, or a removal, in a
 * process-wide pending table keyed by file path and key; reads and key lists give that table
 * precedence over the file's contents. Synchronize merges one file's pending changes into what the
 * file holds, writes it, and drops those changes only when the write succeeds. A value that fails
 * the property-list check is held as refused, which keeps its file from being saved until the key
 * is set again. The user argument is ignored throughout.
 */
#include "string_object.h"

#include <standin/cf/bundle.h>
#include <standin/cf/collections.h>
#include <standin/cf/preferences.h>
#include <standin/cf/url.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using namespace standin::cf;

// Matched with CFEqual against the arguments: only the current-application, any-application and
// current-host names change which file is used; every other host name, null included, selects the
// file shared by all hosts.
const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace {

// Marks a key whose last value was refused; never a property-list value itself.
const CFTypeRef kRefused = kCFNull;

// One entry per file that has changes waiting for CFPreferencesSynchronize; a successful save
// erases it. Every access holds `mutex`.
struct PendingChanges {
    std::mutex mutex;
    // file path -> key -> value (null: removed; kRefused: refused); values are retained.
    std::map<std::string, std::map<std::u16string, CFTypeRef>> files;
};

// Built on first use and never destroyed, so it stays usable by calls made while static objects
// are torn down at exit.
PendingChanges& Pending()
{
    static auto* pending = new PendingChanges;
    return *pending;
}

// Null and the current-application name both mean the main bundle's identifier, or
// "standin.unidentified" when it has none; the any-application name maps to ".GlobalPreferences";
// any other ID is used as its UTF-8 text, unchecked here.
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

// Keeps the domain a single file name inside the Preferences folder: an empty name, ".", "..", a
// slash, or a NUL that would end the name early in C paths, is refused.
bool IsSafeDomain(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// The domain's stored keys; empty when the file is missing or unreadable, and then `error` says
// why an existing file could not be read.
CFMutableDictionaryRef ReadFile(const std::string& path, std::string* error = nullptr)
{
    // Mutable containers let Overlay and the callers change the returned dictionary, which the
    // caller releases; a missing file comes back null with `error` untouched, so only an existing
    // file that fails sets a reason.
    CFPropertyListRef plist = ReadPropertyListFile(path, kCFPropertyListMutableContainers, error);
    if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID())
        return static_cast<CFMutableDictionaryRef>(const_cast<void*>(plist));
    if (plist) {
        CFRelease(plist);
        if (error)
            *error = "it does not hold a dictionary";
    }
    // Every path out returns a dictionary, so callers never test for null.
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// Said once per file and reason, however often its keys are asked for.
void ReportUnreadable(const std::string& path, const std::string& problem)
{
    static std::mutex mutex;
    static auto* reported = new std::map<std::string, std::string>;
    std::lock_guard lock(mutex);
    // A first report for a path compares against the empty string just made, so it prints; reading
    // a broken file ten times with the same reason prints one line, and a different reason prints
    // again.
    std::string& last = (*reported)[path];
    if (last == problem)
        return;
    last = problem;
    std::fprintf(stderr, "CFPreferences: %s cannot be read (%s); its values are not used\n", path.c_str(), problem.c_str());
}

// Null entries remove the key and refused entries are skipped, so the value last stored in the
// file stays visible; each UTF-16 key becomes a temporary CFString released after use.
void Overlay(CFMutableDictionaryRef contents, const std::map<std::u16string, CFTypeRef>& changes)
{
    for (auto& [key, value] : changes) {
        if (value == kRefused)
            continue;
        CFStringRef k = CreateString(key);
        if (value)
            CFDictionarySetValue(contents, k, value);
        else
            CFDictionaryRemoveValue(contents, k);
        CFRelease(k);
    }
}

}

namespace standin::cf {

namespace {

// Keyed by domain name, not path, so a domain's host-specific and shared files get the same mode.
struct FileModes {
    std::mutex mutex;
    std::map<std::string, mode_t> byDomain;
};

FileModes& Modes()
{
    static auto* modes = new FileModes;
    return *modes;
}

// No entry yields nullopt, and Synchronize then writes with 0666.
std::optional<mode_t> ModeOf(CFStringRef applicationID)
{
    auto& modes = Modes();
    std::lock_guard lock(modes.mutex);
    auto it = modes.byDomain.find(DomainName(applicationID));
    return it == modes.byDomain.end() ? std::nullopt : std::optional(it->second);
}

// A file of a domain with its own mode gives up what that mode does not grant.
void Narrow(const std::string& path, mode_t mode)
{
    // Only regular files lose bits and none are ever added: a 0644 file under mode 0600 has 0044
    // outside the mode and becomes 0600, while a 0400 file under 0600 has nothing outside it and
    // is left alone.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777 & ~mode) != 0)
        ::chmod(path.c_str(), info.st_mode & 07777 & mode);
}

}

// A later call for the same domain replaces the mode; it applies from the next Synchronize on.
void SetPreferencesFileMode(CFStringRef applicationID, mode_t mode)
{
    auto& modes = Modes();
    std::lock_guard lock(modes.mutex);
    modes.byDomain[DomainName(applicationID)] = mode;
}

// Empty when HOME is unset or empty or the domain is unsafe, and every caller treats that as
// failure; with HOME /home/u, domain a.b and host h, the current host gives
// /home/u/Library/Preferences/ByHost/a.b.h.plist, and any other host
// /home/u/Library/Preferences/a.b.plist.
std::string PreferencesFilePath(CFStringRef applicationID, CFStringRef hostName)
{
    const char* home = std::getenv("HOME");
    std::string domain = DomainName(applicationID);
    if (!home || !*home || !IsSafeDomain(domain))
        return {};
    std::string folder = std::string(home) + "/Library/Preferences";
    if (hostName && CFEqual(hostName, kCFPreferencesCurrentHost)) {
        // The array is zero-filled past "localhost" and gethostname gets one byte less, so the
        // last byte stays NUL even when a long name is cut.
        char host[256] = "localhost";
        gethostname(host, sizeof host - 1);
        return folder + "/ByHost/" + domain + "." + host + ".plist";
    }
    return folder + "/" + domain + ".plist";
}

}

// A pending entry wins over the file: a pending removal returns null without reading, while a
// refused entry falls through to the file's value. The result is retained for the caller.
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
            if (entry != file->second.end() && entry->second != kRefused)
                return entry->second ? CFRetain(entry->second) : nullptr;
        }
    }
    std::string problem;
    // An unreadable file gives an empty dictionary, so the key reads as absent after one report.
    CFMutableDictionaryRef contents = ReadFile(path, &problem);
    if (!problem.empty())
        ReportUnreadable(path, problem);
    CFTypeRef value = CFDictionaryGetValue(contents, key);
    if (value)
        CFRetain(value);
    CFRelease(contents);
    return value;
}

// Key and value must both pass a trial write as a property list; then an immutable deep copy is
// stored, so the caller changing its value later has no effect. A null value records a removal,
// and a failed check records kRefused.
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef,
    CFStringRef hostName)
{
    if (!key)
        return;
    std::string path = PreferencesFilePath(applicationID, hostName);
    if (path.empty())
        return;
    CFPropertyListRef copy = nullptr;
    if (value) {
        std::string problem = PropertyListProblem(key);
        if (problem.empty())
            problem = PropertyListProblem(value);
        // A deep copy that returns null also leads to refusal, with a generic reason.
        copy = problem.empty() ? CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable) : nullptr;
        if (!copy) {
            std::fprintf(stderr, "CFPreferences: the value for the key %s in %s is refused: %s\n",
                ToUtf8(key).c_str(), path.c_str(), problem.empty() ? "it cannot be copied" : problem.c_str());
            copy = kRefused;
        }
    }
    auto& pending = Pending();
    std::lock_guard lock(pending.mutex);
    // Creates the path and key entries on first use.
    auto& slot = pending.files[path][Characters(key)];
    // Only real copies are owned; null and kRefused are never retained here, so they are not
    // released.
    if (slot && slot != kRefused)
        CFRelease(slot);
    slot = copy;
}

// Returns true at once when the file has nothing pending. Any failure leaves the pending changes
// in place for a later call, and the lock is held to the end, so sets and reads of every domain
// wait for the write.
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
    // One refused key blocks the whole file, so no partial set of changes is ever written.
    for (auto& [key, value] : file->second)
        if (value == kRefused) {
            std::fprintf(stderr, "CFPreferences: %s is not saved: the value for the key %s was refused\n",
                path.c_str(), Utf8FromUtf16(key).c_str());
            return false;
        }
    // A link in the file's place is replaced by a file of this user's own, as every save does:
    // nothing is read from, written to or given a mode where it points.
    struct stat named {};
    // lstat looks at the name itself rather than at what it points to.
    const bool link = ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
    if (link && ::unlink(path.c_str()) != 0) {
        std::fprintf(stderr, "CFPreferences: %s is a link that cannot be removed; the changes are not saved\n",
            path.c_str());
        return false;
    }
    if (link)
        std::fprintf(stderr, "CFPreferences: %s was a link; a file of this user's own takes its place\n", path.c_str());
    std::string unreadable;
    // Read after any link is gone, so a removed link reads as a missing file and starts empty.
    CFMutableDictionaryRef contents = ReadFile(path, &unreadable);
    // Writing now would replace the unreadable file with only the pending keys and lose what it
    // holds.
    if (!unreadable.empty()) {
        std::fprintf(stderr, "CFPreferences: %s cannot be read (%s); it is left as it is and the changes are not saved\n",
            path.c_str(), unreadable.c_str());
        CFRelease(contents);
        return false;
    }
    Overlay(contents, file->second);
    std::error_code ignored;
    // Makes Preferences and ByHost as needed; an error here is left to show up as a failed write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::string failure;
    const std::optional<mode_t> mode = ModeOf(applicationID);
    // An existing file is narrowed before the write, and the mode, or 0666 without one, is handed
    // to the write as well.
    if (mode)
        Narrow(path, *mode);
    bool ok = WritePropertyListFile(path, contents, &failure, mode.value_or(0666));
    CFRelease(contents);
    if (!ok) {
        std::fprintf(stderr, "CFPreferences: %s is not saved: %s\n", path.c_str(), failure.c_str());
        return false;
    }
    // Values are released only after a successful write, then the file's entry goes, so the next
    // read comes from disk.
    for (auto& [key, value] : file->second)
        if (value)
            CFRelease(value);
    pending.files.erase(file);
    return true;
}

// Keys of the file with pending changes laid over them: removed keys are dropped and refused keys
// keep whatever the file holds. An unreadable file counts as empty here without a report, and no
// keys give null rather than an empty array.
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
            Overlay(contents, file->second);
    }
    CFIndex count = CFDictionaryGetCount(contents);
    std::vector<const void*> keys(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(contents, keys.data(), nullptr);
    // The array retains each key, so they outlive the dictionary released next.
    CFArrayRef result = count ? CFArrayCreate(nullptr, keys.data(), count, &kCFTypeArrayCallBacks) : nullptr;
    CFRelease(contents);
    return result;
}

// The App functions pass the current user and any host, so they always use the shared, not the
// host-specific, file.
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

// Only numbers count: a string such as "5" leaves the flag false and returns 0.
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = false;
    CFPropertyListRef value = CFPreferencesCopyAppValue(key, applicationID);
    if (!value)
        return 0;
    CFIndex result = 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        // The whole width of the number: a caller that checks a range must see 2^32 as 2^32.
        double d = 0;
        // The bound 9.2233720368547758e18 below is 2^63, the ends of a signed 64-bit range; 1e19
        // gives the maximum and -1e19 the minimum, while -2^63 itself is not below the bound and
        // still converts.
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &d);
        // Beyond the index's range the conversion itself would be undefined: the nearest end stands.
        if (d >= 9.2233720368547758e18)
            result = std::numeric_limits<CFIndex>::max();
        else if (d < -9.2233720368547758e18)
            result = std::numeric_limits<CFIndex>::min();
        else
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberCFIndexType, &result);
        if (keyExistsAndHasValidFormat)
            *keyExistsAndHasValidFormat = true;
    }
    CFRelease(value);
    return result;
}

// Booleans count as they are, numbers are true when nonzero (0.5 is true), and strings
// "true"/"yes" or "false"/"no" in any case; any other string or type leaves the flag false and
// returns false.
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

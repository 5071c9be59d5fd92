/*
 * Reads the user's login-items file, edits its array of auto-launched entries in place and writes
 * the whole root back. ReadLoginItems sorts the file into missing, read or unusable. shouldWeRun
 * proceeds only on read, while scheduleReminder also builds a new root for a missing file. Both
 * match the form's entries by a case-insensitive compare of their "Path" with the bundle path, and
 * neither writes an unusable file.
 */
#include "VoLoginItems.h"

#include "VoDictionaryUtils.h"

#include <standin/cocoa/dates.h>
#include <standin/cocoa/property_lists.h>

#include <cerrno>
#include <limits>
#include <string>
#include <sys/stat.h>

const CFStringRef VoLoginWindowFileName = CFSTR("loginwindow.plist");
const CFStringRef VoAutoLaunchedAppsKey = CFSTR("AutoLaunchedApplicationDictionary");

namespace {

constexpr double kSecondsPerDay = 86400;

enum class FileState { missing, read, unusable };

struct LoginItemsFile {
    // Stays unusable unless reading gets all the way through.
    FileState state = FileState::unusable;
    CFMutableDictionaryRef root = nullptr;  // autoreleased
    CFMutableArrayRef items = nullptr;      // inside root; null when the key is missing
};

bool IsA(CFTypeRef value, CFTypeID type) { return value && CFGetTypeID(value) == type; }

LoginItemsFile ReadLoginItems(CFStringRef path)
{
    LoginItemsFile file;
    struct stat st;
    // Only a file that is certainly absent counts as missing; any other stat failure still goes on
    // to try reading it.
    if (lstat(standin::cf::ToUtf8(path).c_str(), &st) != 0 && errno == ENOENT) {
        file.state = FileState::missing;
        return file;
    }
    CFDataRef data = NSData::dataWithContentsOfFile(path);
    // Mutable containers let the items array be edited in place inside root, so root can be
    // written back with the change.
    CFPropertyListRef plist = data
        ? NSPropertyListSerialization::propertyListFromData(data, NSPropertyListMutableContainersAndLeaves, nullptr, nullptr)
        : nullptr;
    if (!IsA(plist, CFDictionaryGetTypeID()))
        return file;
    file.root = static_cast<CFMutableDictionaryRef>(const_cast<void*>(plist));
    CFTypeRef items = CFDictionaryGetValue(file.root, VoAutoLaunchedAppsKey);
    // A missing key still counts as read, with items null; a value of another type makes the file
    // unusable.
    if (items && !IsA(items, CFArrayGetTypeID()))
        return file;
    file.items = static_cast<CFMutableArrayRef>(const_cast<void*>(items));
    file.state = FileState::read;
    return file;
}

void WriteLoginItems(CFDictionaryRef root, CFStringRef path)
{
    CFDataRef data = NSPropertyListSerialization::dataFromPropertyList(root, NSPropertyListXMLFormat_v1_0, nullptr);
    if (!data || !NSData::writeToFile(data, path, YES))
        NSLog(CFSTR("Could not write the login items to %@"), path);
}

SInt32 StoredCount(CFDictionaryRef entry)
{
    CFTypeRef value = CFDictionaryGetValue(entry, CFSTR("numReminds"));
    SInt64 count = 0;
    // The count is read as 64 bits and clamped, so 5000000000 gives 2147483647. A missing count,
    // or one that is not a number, gives 0.
    if (!IsA(value, CFNumberGetTypeID()) || !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &count))
        return 0;
    return SInt32(std::clamp<SInt64>(count, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max()));
}

}

CFStringRef pathForPrefFolder(CFStringRef fileName)
{
    CFArrayRef folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, YES);
    if (!folders || CFArrayGetCount(folders) != 1)
        return nullptr;
    return NSString::stringWithFormat(CFSTR("%@/Preferences/%@"), CFArrayGetValueAtIndex(folders, 0), fileName);
}

CFMutableDictionaryRef createStartupDictionary(CFStringRef path, SInt32 days, SInt32 numReminds, CFStringRef extraKey,
    CFTypeRef extraValue)
{
    CFMutableDictionaryRef entry =
        CFDictionaryCreateMutable(nullptr, 4, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(entry, CFSTR("Hide"), kCFBooleanFalse);
    if (path)
        CFDictionarySetValue(entry, CFSTR("Path"), path);
    CFNumberRef count = CFNumberCreate(nullptr, kCFNumberSInt32Type, &numReminds);
    CFDictionarySetValue(entry, CFSTR("numReminds"), count);
    CFRelease(count);
    // days becomes a double in the product, so large counts cannot overflow an integer; 7 days is
    // 604800 seconds.
    CFDictionarySetValue(entry, CFSTR("reminder"), NSDate::dateWithTimeIntervalSinceNow(days * kSecondsPerDay));
    if (extraKey && extraValue)
        CFDictionarySetValue(entry, extraKey, extraValue);
    return entry;
}

BOOL shouldWeRun(CFStringRef bundlePath, SInt32& numReminds)
{
    CFStringRef path = pathForPrefFolder(VoLoginWindowFileName);
    if (!path)
        return YES;
    LoginItemsFile file = ReadLoginItems(path);
    // With no path, no file, no list or a file that cannot be read, the form runs and nothing is
    // written.
    if (file.state != FileState::read || !file.items)
        return YES;
    BOOL run = YES;
    bool removed = false;
    // The index moves on only past a kept entry, since a removal shifts the next entry into place
    // i.
    for (CFIndex i = 0; i < CFArrayGetCount(file.items);) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(file.items, i));
        if (!IsA(entry, CFDictionaryGetTypeID()) || !dictionaryContainsString(entry, bundlePath, CFSTR("Path"))) {
            ++i;
            continue;
        }
        // run takes the verdict of the latest matching entry that has a date. An entry without a
        // date keeps the earlier verdict, which starts as YES.
        CFTypeRef reminder = CFDictionaryGetValue(entry, CFSTR("reminder"));
        // Due at the very instant of the date, too.
        if (IsA(reminder, CFDateGetTypeID()))
            run = NSDate::timeIntervalSinceNow(static_cast<CFDateRef>(reminder)) <= 0 ? YES : NO;
        // Entries are removed only while run is YES, so an entry after a future-dated one is
        // removed only when its own date makes run YES again.
        if (!run) {
            ++i;
            continue;
        }
        const SInt32 stored = StoredCount(entry);
        // Saturates at the largest SInt32, and a stored 2 gives 3. numReminds is left untouched
        // when no entry is removed.
        numReminds = stored == std::numeric_limits<SInt32>::max() ? stored : stored + 1;
        NSLog(CFSTR("Removing Launch Item %@"), entry);
        CFArrayRemoveValueAtIndex(file.items, i);
        removed = true;
    }
    // The file is written only when something was removed, so an ordinary launch leaves it as it
    // was.
    if (removed)
        WriteLoginItems(file.root, path);
    return run;
}

void scheduleReminder(SInt32 days, CFStringRef bundlePath, SInt32 numReminds, CFStringRef productName)
{
    CFStringRef path = pathForPrefFolder(VoLoginWindowFileName);
    if (!path)
        return;
    LoginItemsFile file = ReadLoginItems(path);
    if (file.state == FileState::unusable) {
        NSLog(CFSTR("Leaving %@ as it is: it is not a login-items file this form can read"), path);
        return;
    }
    // A missing file gets an empty root, so the first reminder creates the file.
    if (file.state == FileState::missing)
        file.root = static_cast<CFMutableDictionaryRef>(const_cast<void*>(NSAutorelease(
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks))));
    // root retains the new array, so releasing this reference leaves file.items valid.
    if (!file.items) {
        file.items = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        CFDictionarySetValue(file.root, VoAutoLaunchedAppsKey, file.items);
        CFRelease(file.items);
    }
    // Every earlier entry of the form goes first, so only the entry appended below matches the
    // bundle path afterwards.
    for (CFIndex i = 0; i < CFArrayGetCount(file.items);) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(file.items, i));
        if (IsA(entry, CFDictionaryGetTypeID()) && dictionaryContainsString(entry, bundlePath, CFSTR("Path"))) {
            NSLog(CFSTR("Removing Launch Item %@"), entry);
            CFArrayRemoveValueAtIndex(file.items, i);
        } else {
            ++i;
        }
    }
    if (days > 0) {
        CFMutableDictionaryRef entry = createStartupDictionary(bundlePath, days, numReminds, CFSTR("params"),
            NSString::stringWithFormat(CFSTR("/PRNM=%@"), productName));
        CFArrayAppendValue(file.items, entry);
        CFRelease(entry);
    }
    // The file is written even when days is 0 or less, which just removes the form's entries.
    WriteLoginItems(file.root, path);
}

BOOL neverRegister(CFStringRef bundlePath)
{
    if (!bundlePath)
        return NO;
    std::string bundle = standin::cf::ToUtf8(bundlePath);
    // Trailing slashes go but a lone "/" stays. "/Applications/Form.app/" splits into
    // "/Applications" and "Form.app", and "/Form.app" into "/" and "Form.app".
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    const auto slash = bundle.rfind('/');
    // A path without any slash has no parent folder to work in, so nothing is moved.
    if (slash == std::string::npos)
        return NO;
    CFStringRef parent = static_cast<CFStringRef>(
        NSAutorelease(standin::cf::CreateStringUtf8(slash == 0 ? "/" : bundle.substr(0, slash))));
    CFStringRef name = static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(bundle.substr(slash + 1))));
    CFArrayRef files = static_cast<CFArrayRef>(
        NSAutorelease(CFArrayCreate(nullptr, reinterpret_cast<const void**>(&name), 1, &kCFTypeArrayCallBacks)));
    SInt32 tag = 0;
    // The result is the workspace operation's own, and the returned tag is not read.
    return NSWorkspace::sharedWorkspace().performFileOperation(NSWorkspaceRecycleOperation, parent, CFSTR(""), files, &tag);
}

/*
 * Reads, edits and writes back the user's login-item array. UpdateLoginItems works on a mutable
 * copy from CopyLoginItems and walks it from the end, so a removal never shifts an entry still to
 * be visited. It writes and synchronizes the array only when something changed. IsHelperFile
 * narrows a loose name match to the helper's own file names.
 */
#include "LoginItems.h"

#include "CFStringUtils.h"
#include "QvxUtils.h"

#include <standin/ppx.h>

#include <cstdio>

namespace {

const CFStringRef kLoginItemsKey = CFSTR("AutoLaunchedApplicationDictionary");
const CFStringRef kLoginWindowDomain = CFSTR("loginwindow");
const CFStringRef kPathKey = CFSTR("Path");
const CFStringRef kHideKey = CFSTR("Hide");
constexpr CFStringCompareFlags kNameSearch = kCFCompareCaseInsensitive | kCFCompareNonliteral | kCFCompareLocalized;

// A missing or non-array stored value gives a new empty array instead of a failure.
CFMutableArrayRef CopyLoginItems()
{
    CFPropertyListRef stored = CFPreferencesCopyValue(kLoginItemsKey, kLoginWindowDomain, kCFPreferencesCurrentUser,
        kCFPreferencesAnyHost);
    CFMutableArrayRef items = nullptr;
    if (stored && CFGetTypeID(stored) == CFArrayGetTypeID())
        items = CFArrayCreateMutableCopy(nullptr, 0, static_cast<CFArrayRef>(stored));
    else
        items = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (stored)
        CFRelease(stored);
    return items;
}

// The entry's file is this product's helper: its name, without ".app", is the helper's name or the
// helper's name followed by "-" and a suffix. Other items that merely contain the name are left alone.
bool IsHelperFile(CFStringRef fileName, CFStringRef helperName)
{
    PPx::CFString stem(CFStringCreateMutableCopy(nullptr, 0, fileName), PPx::retain_No);
    CFIndex length = CFStringGetLength(stem.Get());
    // ".app" is found only as the name's ending. Example with the helper "Foo Helper": "Foo
    // Helper.app" and "foo helper-Beta.app" match, but "Foo Helpers.app" does not, because the
    // character after the name must be "-" or the end.
    CFRange app = CFStringFind(stem.Get(), CFSTR(".app"), kCFCompareCaseInsensitive | kCFCompareBackwards | kCFCompareAnchored);
    if (app.location != kCFNotFound)
        length = app.location;
    CFIndex nameLength = CFStringGetLength(helperName);
    if (length < nameLength)
        return false;
    if (CFStringCompareWithOptions(stem.Get(), helperName, CFRangeMake(0, nameLength), kNameSearch) != kCFCompareEqualTo)
        return false;
    return length == nameLength || CFStringGetCharacterAtIndex(stem.Get(), nameLength) == '-';
}

}

Boolean UpdateLoginItems(CFURLRef application, CFStringRef helperName, UpdateLoginItemsAction action)
{
    // Entries are matched by comparing their "Path" string with the POSIX path of the absolute
    // application URL.
    PPx::CFURL absolute(CFURLCopyAbsoluteURL(application), PPx::retain_No);
    PPx::CFString appPath(CFURLCopyFileSystemPath(absolute.UseRef(), kCFURLPOSIXPathStyle), PPx::retain_No);
    PPx::CFWrapper<CFMutableArrayRef> items(CopyLoginItems(), PPx::retain_No);
    PPx::ThrowIfNilCF(items.Get());

    bool found = false;
    bool changed = false;
    // Going from the last index down, removing entry i leaves every index below i unchanged.
    for (CFIndex i = CFArrayGetCount(items.Get()) - 1; i >= 0; --i) {
        auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items.Get(), i));
        if (CFGetTypeID(entry) != CFDictionaryGetTypeID())
            continue;
        auto path = static_cast<CFStringRef>(CFDictionaryGetValue(entry, kPathKey));
        if (CFGetTypeID(path) != CFStringGetTypeID())
            continue;
        PPx::CFURL entryURL(CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false), PPx::retain_No);
        if (!entryURL.IsValid())
            continue;
        // With a helper name, only entries whose file is that helper's are looked at further.
        // Without one, every entry is compared by path alone.
        if (helperName) {
            PPx::CFString fileName(CFURLCopyLastPathComponent(entryURL.Get()), PPx::retain_No);
            if (!CFUtils::CFStringContains(fileName.Get(), helperName, kNameSearch, nullptr)
                || !IsHelperFile(fileName.Get(), helperName))
                continue;
        }
        if (!CFEqual(path, appPath.UseRef())) {
            // Without a helper name, entries at other paths stay as they are.
            if (helperName) {
                // A stale copy of the helper elsewhere.
                CFArrayRemoveValueAtIndex(items.Get(), i);
                changed = true;
            }
            continue;
        }
        switch (action) {
        case kRemoveIfFound:
            CFArrayRemoveValueAtIndex(items.Get(), i);
            changed = true;
            found = true;
            break;
        case kAddToEndIfNotFoundButMoveToEndIfPresent:
        case kMoveToEndIfPresent:
            // An entry already last counts as found. One elsewhere is removed with found cleared,
            // so the append below puts it back at the end: [A, App, B] becomes [A, B, App].
            if (i == CFArrayGetCount(items.Get()) - 1) {
                found = true;
            } else {
                CFArrayRemoveValueAtIndex(items.Get(), i);
                changed = true;
                found = false;
            }
            break;
        // Adding and querying just note that the entry is present.
        default:
            found = true;
            break;
        }
    }

    // Each of the three adding actions appends a visible entry ("Hide" false) when no entry at
    // this path was kept.
    if (!found && (action == kAddIfNotFound || action == kAddToEndIfNotFoundButMoveToEndIfPresent || action == kMoveToEndIfPresent)) {
        const void* keys[] = {kPathKey, kHideKey};
        const void* values[] = {appPath.UseRef(), kCFBooleanFalse};
        PPx::CFDictionary entry(CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                    &kCFTypeDictionaryValueCallBacks),
            PPx::retain_No);
        CFArrayAppendValue(items.Get(), entry.UseRef());
        changed = true;
    }

    if (changed) {
        CFPreferencesSetValue(kLoginItemsKey, items.Get(), kLoginWindowDomain, kCFPreferencesCurrentUser,
            kCFPreferencesAnyHost);
        // A failed synchronize is logged and reported as no change.
        if (!CFPreferencesSynchronize(kLoginWindowDomain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost)) {
            std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "Could not write the login items");
            changed = false;
        }
    }
    // A query returns whether the entry is present; every other action returns whether the array
    // was changed and written.
    return action == kJustSeeIfItsThere ? found : changed;
}

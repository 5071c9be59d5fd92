/*
 * Builds the dump's favourites line by re-reading the preferences value, unarchiving it as a
 * property list, and writing 1 or 0 for each Boolean in the array.
 */
#include "FavouritesDump.h"

#include "standin/cf.h"

namespace page_layout_host {

std::string DumpFavourites()
{
    // Read from the file as it is now, not from a value cached earlier in this process.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFPropertyListRef stored = CFPreferencesCopyAppValue(CFSTR("TrelvoFavsDefaultsKey"), kCFPreferencesCurrentApplication);
    if (!stored)
        return "favourites none\n";
    // Only CFData is unarchived; a stored value of any other type leaves flags null, and the line
    // reads unreadable.
    CFPropertyListRef flags = CFGetTypeID(stored) == CFDataGetTypeID()
        ? CFPropertyListCreateFromXMLData(nullptr, static_cast<CFDataRef>(stored), kCFPropertyListImmutable, nullptr)
        : nullptr;
    CFRelease(stored);
    std::string out = "favourites";
    bool readable = flags && CFGetTypeID(flags) == CFArrayGetTypeID();
    if (readable) {
        const auto array = static_cast<CFArrayRef>(flags);
        // The loop stops at the first non-Boolean, so [true, "x"] gives the unreadable line
        // although " 1" was already appended; an empty array gives "favourites\n".
        for (CFIndex i = 0; readable && i < CFArrayGetCount(array); ++i) {
            const CFTypeRef value = CFArrayGetValueAtIndex(array, i);
            readable = value && CFGetTypeID(value) == CFBooleanGetTypeID();
            if (readable)
                out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? " 1" : " 0";
        }
    }
    if (flags)
        CFRelease(flags);
    return readable ? out + "\n" : "favourites unreadable\n";
}

}

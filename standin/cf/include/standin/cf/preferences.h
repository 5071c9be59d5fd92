#pragma once
// Preferences: one property-list file per domain in $HOME/Library/Preferences (current host:
// ByHost/<domain>.<host>.plist). Reads always see the file as it is now, overlaid by this process's
// changes that are not yet synchronized; synchronizing merges them into the file and writes it
// atomically.
// A value that cannot be written (not a property-list type, a character XML cannot carry) is
// refused when set: the key keeps its stored value, and every synchronize of the domain answers
// false and writes nothing until the key is set again. A file that exists but cannot be read (not
// a readable dictionary, an integer beyond 64 bits) reads as empty and is never replaced:
// synchronize answers false and says why on standard error.

#include <sys/types.h>
#include <standin/cf/base.h>
#include <standin/cf/property_list.h>
#include <standin/cf/string.h>

extern const CFStringRef kCFPreferencesCurrentApplication;
extern const CFStringRef kCFPreferencesAnyApplication;
extern const CFStringRef kCFPreferencesCurrentUser;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyHost;

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// A number (truncated to int) is valid; anything else gives 0 and *keyExistsAndHasValidFormat false.
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat);
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName,
    CFStringRef hostName);
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef userName,
    CFStringRef hostName);
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
CFArrayRef CFPreferencesCopyKeyList(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);

namespace standin::cf {

// The file that holds a domain's preferences (ours); empty for a domain that cannot be stored.
std::string PreferencesFilePath(CFStringRef applicationID, CFStringRef hostName);
// The mode a domain's file is made with (ours; by default 0666 less the umask). A domain given a
// narrower mode, such as one that holds personal data, also has a wider mode of its existing file
// narrowed at its next write.
void SetPreferencesFileMode(CFStringRef applicationID, mode_t mode);

}

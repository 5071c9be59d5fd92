#pragma once
// The form's reminder among the user's login items: the file loginwindow.plist in the user's
// Preferences folder, shared with every other login item, so it is read whole and written back
// whole with the other items and keys as they were. A file that exists but cannot be read, or
// whose root or "AutoLaunchedApplicationDictionary" has the wrong type, is another program's data:
// the launch check lets the form run and the reminder leaves the file as it is.

#include <standin/cocoa.h>

extern const CFStringRef VoLoginWindowFileName;    // "loginwindow.plist"
extern const CFStringRef VoAutoLaunchedAppsKey;     // "AutoLaunchedApplicationDictionary"

// The user's Library folder (tilde expanded), "Preferences" and `fileName`; null when the search
// does not give exactly one folder. Autoreleased.
CFStringRef pathForPrefFolder(CFStringRef fileName);

// A new login item (owned by the caller): "Hide" NO, "Path", "numReminds", "reminder" `days` ×
// 86400 s from now, and the extra key with its value when both are given.
CFMutableDictionaryRef createStartupDictionary(CFStringRef path, SInt32 days, SInt32 numReminds, CFStringRef extraKey,
    CFTypeRef extraValue);

// The launch check for the bundle at `bundlePath`: NO while an entry of the form has a reminder
// date ahead. Due entries go (the file written back), and `numReminds` becomes the last removed
// entry's count plus 1.
BOOL shouldWeRun(CFStringRef bundlePath, SInt32& numReminds);

// Replaces the form's entries by one dated `days` ahead (none when `days` is 0 or less), carrying
// `numReminds` and "params" "/PRNM=<product name>".
void scheduleReminder(SInt32 days, CFStringRef bundlePath, SInt32 numReminds, CFStringRef productName);

// Moves the bundle into the Trash.
BOOL neverRegister(CFStringRef bundlePath);

#pragma once
// Cocoa, as far as the Carbon code calls it: the autorelease pool, the application environment,
// path strings, the file manager, the workspace, AppleScript and NSLog. Classes are C++ classes
// named after the Cocoa ones, selectors become member functions; there is no Objective-C runtime.
// Objects cross as Core Foundation objects, as toll-free bridging allowed.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>
#include <standin/cocoa/alert_sheet.h>
#include <standin/cocoa/bundle.h>
#include <standin/cocoa/notifications.h>
#include <standin/cocoa/preference_pane.h>
#include <standin/cocoa/runtime.h>
#include <standin/cocoa/timer.h>
#include <standin/cocoa/views.h>
#include <standin/cocoa/formatting.h>
#include <standin/cocoa/application.h>
#include <standin/cocoa/document.h>
#include <standin/cocoa/form.h>

#include <cstddef>
#include <optional>

// Hands `object` to the innermost pool, which releases it when the pool goes. Without a pool the
// object is kept for the life of the process and a line says so, as Cocoa did.
CFTypeRef NSAutorelease(CFTypeRef object);

class NSAutoreleasePool {
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool(); // releases what was handed to it
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
};

// Makes Cocoa usable in a Carbon application; here only counted.
BOOL NSApplicationLoad();

// Writes "program[pid] text" on standard error; the format takes %@ as CFStringCreateWithFormat does.
void NSLog(CFStringRef format, ...);

class NSString {
public:
    // Both results are autoreleased.
    static CFStringRef stringByTrimmingWhitespaceAndNewlines(CFStringRef string);
    // "~" from $HOME, "~user" from the password database; a trailing "/" goes (except for "/").
    static CFStringRef stringByExpandingTildeInPath(CFStringRef path);
    // Autoreleased; %@ takes an object (nil shows "(null)"), as CFStringCreateWithFormat does.
    static CFStringRef stringWithFormat(CFStringRef format, ...);
    // The text of a file of UTF-16 with its byte-order mark (either byte order), owned by the
    // caller; null for a file that cannot be read, is not a regular file, is larger than
    // kMaxTextFileSize, has no byte-order mark or does not decode (an odd byte count or a lone
    // surrogate).
    static CFStringRef initWithContentsOfFile(CFStringRef path);
    static constexpr std::size_t kMaxTextFileSize = 4 * 1024 * 1024;
};

class NSFileManager {
public:
    static NSFileManager& defaultManager();
    // The entry names in name order (autoreleased array of strings), or null when the folder cannot
    // be read.
    CFArrayRef directoryContentsAtPath(CFStringRef path) const;
    BOOL fileExistsAtPath(CFStringRef path, BOOL* isDirectory) const;
};

extern const CFStringRef NSWorkspaceRecycleOperation;

// Through Launch Services: applications are launched with an argument vector, documents recorded.
class NSWorkspace {
public:
    static NSWorkspace& sharedWorkspace();
    // An application name is looked for as "<name>.app" in the Applications folders of the user,
    // local and system domains; a path (with or without a final "/") is taken as it is. An
    // application that already runs is not started again (YES); NO when nothing launchable is there.
    BOOL launchApplication(CFStringRef appName);
    // `appName` null: the default application. Deactivation is not modelled.
    BOOL openFile(CFStringRef path, CFStringRef appName, BOOL deactivate);
    // Through the scheme table: YES when the handler (or the opener) took the URL.
    BOOL openURL(CFURLRef url);
    // Only the recycle operation: each of `files` (names inside `source`) moves into $HOME/.Trash,
    // under a numbered name ("name 2.ext") when its own is taken. `*tag` is 0, or -1 on failure.
    BOOL performFileOperation(CFStringRef operation, CFStringRef source, CFStringRef destination, CFArrayRef files,
        SInt32* tag);
};

extern const CFStringRef NSAppleScriptErrorMessage;
extern const CFStringRef NSAppleScriptErrorAppName;
extern const CFStringRef NSAppleScriptErrorNumber;

// Runs its source in this process through the stand-in interpreter, which drives the stand-in
// media player for the volume scripts.
class NSAppleScript {
public:
    explicit NSAppleScript(CFStringRef source);
    ~NSAppleScript();
    NSAppleScript(const NSAppleScript&) = delete;
    NSAppleScript& operator=(const NSAppleScript&) = delete;

    // The script's integer result; on failure nullopt, and `*errorInfo` (when given) receives an
    // autoreleased dictionary with the message, the application name and the number.
    std::optional<SInt32> executeAndReturnError(CFDictionaryRef* errorInfo);

private:
    CFStringRef mSource;
};

namespace standin::cocoa {

// Counts since the process started (ours).
unsigned PoolsCreated();
unsigned ApplicationLoads();

}

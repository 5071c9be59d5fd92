#pragma once
// Launch Services: literal system paths ("/Library/...") lie under TRELVO_STANDIN_ROOT as for the
// files stand-in. A bundle folder or an executable named as the application is started with
// posix_spawn and an argument vector (never a shell). A URL whose scheme has a handler in the
// scheme table launches that application with the URL as its argument, returning once it is
// spawned; other URLs (documents, packages, schemes without a handler) are handed to the opener,
// which here records them.

#include <standin/cf.h>

#include <string>
#include <sys/types.h>
#include <vector>

struct AEDesc;
struct FSRef;

using LSLaunchFlags = UInt32;
enum : LSLaunchFlags {
    kLSLaunchDefaults = 0x00000001,
    kLSLaunchAndPrint = 0x00000002,
    kLSLaunchDontAddToRecents = 0x00000100,
    kLSLaunchDontSwitch = 0x00000200,
    kLSLaunchNoParams = 0x00000800,
    kLSLaunchAsync = 0x00010000,
    kLSLaunchNewInstance = 0x00080000,
};

struct LSLaunchURLSpec {
    CFURLRef appURL;
    CFArrayRef itemURLs;
    const AEDesc* passThruParams;
    LSLaunchFlags launchFlags;
    void* asyncRefCon;
};

// A bundle folder is launched; a URL of a scheme with a handler launches the handler; anything
// else is opened by the opener. fnfErr for a missing file, kLSApplicationNotFoundErr for a bundle
// without an executable or a handler that is missing.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL);
// Launches `appURL` (a bundle folder or an executable file); item URLs are passed as arguments.
// Returns once the program has registered as an application; kLSUnknownErr (-10810) when it ended
// before that, or had not registered within 5 seconds (it is then ended, with a line).
OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* launchSpec, CFURLRef* launchedURL);
// A file URL's item name without its extension; kLSApplicationNotFoundErr for another URL or a
// missing item.
OSStatus LSCopyDisplayNameForURL(CFURLRef url, CFStringRef* outDisplayName);
OSStatus LSCopyDisplayNameForRef(const FSRef* ref, CFStringRef* outDisplayName);
// The application with that bundle identifier (its Info.plist's CFBundleIdentifier, any letter
// case) among the local and the user's Applications folders and their sub-folders; the creator and
// the name are not looked at. kLSApplicationNotFoundErr when there is none.
OSStatus LSFindApplicationForInfo(OSType creator, CFStringRef bundleID, CFStringRef name, FSRef* outApplication,
    CFURLRef* outURL);

namespace standin::launch {

struct LaunchRecord {
    std::string executable;
    std::vector<std::string> arguments;
    pid_t pid;
    LSLaunchFlags flags;
};

// The executable a bundle folder or an executable file stands for, when it can be run; empty
// otherwise (ours).
std::string RunnableExecutable(const std::string& path);

// The scheme table (ours): preferences domain kURLHandlersDomain, key kURLHandlersKey, a dictionary
// from lower-case scheme to the path of an application bundle.
inline constexpr const char* kURLHandlersDomain = "org.trelvo.standin.LaunchServices";
inline constexpr const char* kURLHandlersKey = "URLHandlers";
// Maps `scheme` (any letter case) to `bundlePath`; an empty path removes the handler. Written at once.
bool SetURLSchemeHandler(const std::string& scheme, const std::string& bundlePath);
// The bundle path for `scheme`, empty when the scheme has none.
std::string URLSchemeHandler(const std::string& scheme);

// What this process launched and opened (ours).
std::vector<LaunchRecord> Launches();
std::vector<std::string> OpenedURLs();
void ResetRecords();
// Starts `executable` with `arguments` (argv[0] is the executable); the child is reaped in the
// background. Returns the pid, or -1 with errno set.
pid_t Spawn(const std::string& executable, const std::vector<std::string>& arguments);

}

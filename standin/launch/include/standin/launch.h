#pragma once
// Launch Services: literal system paths ("/Library/...") lie under TRELVO_STANDIN_ROOT as for the
// files stand-in. A bundle folder or an executable named as the application is started with
// posix_spawn and an argument vector (never a shell); other URLs (documents, packages, http,
// mailto) are handed to the opener, which here records them.

#include <standin/cf.h>

#include <string>
#include <sys/types.h>
#include <vector>

struct AEDesc;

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

// A bundle folder is launched; anything else is opened by the opener. fnfErr for a missing file,
// kLSApplicationNotFoundErr for a bundle without an executable.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL);
// Launches `appURL` (a bundle folder or an executable file); item URLs are passed as arguments.
OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* launchSpec, CFURLRef* launchedURL);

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

// What this process launched and opened (ours).
std::vector<LaunchRecord> Launches();
std::vector<std::string> OpenedURLs();
void ResetRecords();
// Starts `executable` with `arguments` (argv[0] is the executable); the child is reaped in the
// background. Returns the pid, or -1 with errno set.
pid_t Spawn(const std::string& executable, const std::vector<std::string>& arguments);

}

/*
 * Runs the program's phases in order: BeginProgram starts the device and media-player helpers,
 * creates the shared application object and starts the back end; RunProgram runs the event loop;
 * EndProgram undoes these steps. The global app pointer is shared with the back end, which deletes
 * it and sets it back to null.
 */
#include "Program.h"

#include "CorvantCocoaUtils.h"
#include "HelperApps.h"
#include "QvxMacUtils.h"
#include "wheel/orbimenuMgr.h"

#include <standin/events.h>
#include <standin/help.h>
#include <standin/launch.h>
#include <standin/ppxui.h>

#include <cstdio>
#include <menus/seams/Application.h>

// Set by BeginProgram; deleted and reset to null by cleanupBackEnd.
qvx::App* app = nullptr;

namespace {

constexpr const char* kDeviceHelperFolder = "/Library/PreferencePanes/Trelvo.prefPane/";
constexpr const char* kDeviceHelperApp = "Contents/Resources/TrelvoHelper.app/";
constexpr LSLaunchFlags kHelperLaunchFlags = kLSLaunchNoParams | kLSLaunchDontSwitch | kLSLaunchDontAddToRecents;
constexpr unsigned long kBackEndDelayTicks = 250;

// Returns a URL the caller must release, or null when the folder URL cannot be made; the temporary
// strings and folder URL are released here.
CFURLRef CopyDeviceHelperURL()
{
    CFStringRef folderPath = CFStringCreateWithCString(nullptr, kDeviceHelperFolder, kCFStringEncodingUTF8);
    CFURLRef folder = CFURLCreateWithFileSystemPath(nullptr, folderPath, kCFURLPOSIXPathStyle, true);
    CFRelease(folderPath);
    if (!folder)
        return nullptr;
    CFStringRef relative = CFStringCreateWithCString(nullptr, kDeviceHelperApp, kCFStringEncodingUTF8);
    CFURLRef helper = CFURLCreateWithString(nullptr, relative, folder);
    CFRelease(relative);
    CFRelease(folder);
    return helper;
}

void LaunchDeviceHelperWhenNotRunning()
{
    CFURLRef helper = CopyDeviceHelperURL();
    if (!helper)
        return;
    // Launched only when it is not already running; a failed launch is ignored.
    if (!qvx::IsRunning(helper, nullptr)) {
        LSLaunchURLSpec spec = { helper, nullptr, nullptr, kHelperLaunchFlags, nullptr };
        (void)LSOpenFromURLSpec(&spec, nullptr);
    }
    CFRelease(helper);
}

}

bool BeginProgram()
{
    LaunchDeviceHelperWhenNotRunning();
    (void)orbimenu::LaunchITunesHelper(nullptr);
    app = new qvx::App; // owned through the exported pointer; cleanupBackEnd deletes it
    orbimenu::SetApp(app);
    unsigned long finalTicks = 0;
    Delay(kBackEndDelayTicks, &finalTicks);
    // startBackEnd gives 0 when the application object's start failed; the help-tag delay is then
    // left unchanged.
    if (startBackEnd() == 0)
        return false;
    Duration tagDelay = 0;
    HMGetTagDelay(&tagDelay);
    // Help tags then appear after a quarter of the previous delay, for example 1000 becomes 250.
    HMSetTagDelay(tagDelay / 4);
    return true;
}

void RunProgram()
{
    RunApplicationEventLoop();
}

void EndProgram()
{
    int status = orbimenu::QuitITunesHelper(nullptr);
    if (status != 0)
        std::fprintf(stderr, "%s: [%d] Error shutting down Trelvo iTunes Helper: %d\n", "Trelvo orbimenu", __LINE__,
                     status);
    cleanupBackEnd();
    // Sent after the back end is cleaned up, so the manager's 'clos' handler closes the wheel
    // before its windows are released below.
    PPx::EventUtils::SendCommandID('clos', GetApplicationEventTarget());
    // Before the process ends, while the menu model's caches still exist.
    orbimenuWheelMgr.ReleaseWindows();
}

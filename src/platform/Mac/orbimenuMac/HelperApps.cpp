/*
 * Locates two helper applications beside a bundle's executable, and starts, stops or queries them.
 * FindHelper derives the helper's name from the bundle's name, or uses a fixed name for the
 * media-player helper. It then derives the file name and resolves the helper application and its
 * executable. The wrappers differ only in how an unopenable helper application counts:
 * CopyHelperURL throws, while the others treat it as not found. ToggleBackendState pairs each
 * start or quit with matching changes to the login item through UpdateLoginItems.
 */
#include "HelperApps.h"

#include "LoginItems.h"
#include "QvxMacUtils.h"

#include <standin/ae.h>
#include <standin/launch.h>
#include <standin/ppx.h>

#include <sys/stat.h>

namespace orbimenu {

namespace {

enum class Helper { kBackend, kITunes };

// An empty POSIX path counts as missing; otherwise the item exists when stat succeeds on it.
bool ItemExists(CFURLRef url)
{
    struct stat st;
    std::string path = standin::cf::PosixPath(url);
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// A null path gives the current bundle; otherwise the path is taken as a POSIX directory path.
PPx::CFBundle OpenBundle(CFStringRef bundlePath)
{
    if (!bundlePath) {
        PPx::CFBundle& current = qvx::GetBundle();
        current.UseRef();
        return current;
    }
    PPx::CFURL url(CFURLCreateWithFileSystemPath(nullptr, bundlePath, kCFURLPOSIXPathStyle, true), PPx::retain_No);
    PPx::CFBundle bundle(url.UseRef());
    bundle.UseRef();
    return bundle;
}

// Finds a helper; `helperMissing` tells that the helper application itself could not be opened.
CFURLRef FindHelper(Helper which, CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL,
    bool& helperMissing)
{
    helperMissing = false;
    if (outName)
        *outName = nullptr;
    if (outAppURL)
        *outAppURL = nullptr;
    PPx::CFBundle bundle = OpenBundle(bundlePath);
    auto bundleName = static_cast<CFStringRef>(bundle.GetValueForInfoKey(kCFBundleNameKey));
    if (CFGetTypeID(bundleName) != CFStringGetTypeID())
        return nullptr;

    // Example: the bundle name "Foo-Beta" splits into "Foo" and "Beta", giving the helper name
    // "Foo Helper" and the file name "Foo Helper-Beta". Without a dash, the file name equals the
    // helper name. With two or more dashes, the file gets no suffix and the helper name keeps only
    // the first part.
    PPx::CFArray parts(CFStringCreateArrayBySeparatingStrings(nullptr, bundleName, CFSTR("-")), PPx::retain_No);
    PPx::CFString helperName;
    if (which == Helper::kBackend)
        helperName = PPx::CFString(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ Helper"), parts.GetValueAt(0)),
            PPx::retain_No);
    else
        helperName = PPx::CFString(CFSTR("Trelvo iTunes Helper"), PPx::retain_Yes);
    PPx::CFString fileName = helperName;
    if (parts.GetCount() == 2)
        fileName = PPx::CFString(
            CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@-%@"), helperName.Get(), parts.GetValueAt(1)),
            PPx::retain_No);

    PPx::CFURL executable = bundle.CopyExecutableURL();
    PPx::CFURL folder(CFURLCreateCopyDeletingLastPathComponent(nullptr, executable.UseRef()), PPx::retain_No);
    PPx::CFURL appURL(CFURLCreateCopyAppendingPathComponent(nullptr, folder.UseRef(), fileName.UseRef(), false),
        PPx::retain_No);
    // When no item of the bare name exists, ".app" is appended. That result is not checked for
    // existence here; opening the bundle below tests it.
    if (!ItemExists(appURL.UseRef()))
        appURL = PPx::CFURL(CFURLCreateCopyAppendingPathExtension(nullptr, appURL.UseRef(), CFSTR("app")),
            PPx::retain_No);
    // The name and the application URL are handed out retained for the caller, even when the
    // helper then proves missing or has no executable.
    if (outName)
        *outName = static_cast<CFStringRef>(CFRetain(helperName.UseRef()));
    if (outAppURL)
        *outAppURL = static_cast<CFURLRef>(CFRetain(appURL.UseRef()));

    PPx::CFBundle helper(appURL.UseRef());
    // Only this failure sets `helperMissing`; every other failure returns null without it.
    if (!helper.IsValid()) {
        helperMissing = true;
        return nullptr;
    }
    PPx::CFURL helperExecutable = helper.CopyExecutableURL();
    if (!helperExecutable.IsValid())
        return nullptr;
    CFURLRef result = CFURLCopyAbsoluteURL(helperExecutable.Get());
    // The executable must also exist on disk; an absent one is released and gives null.
    if (result && !ItemExists(result)) {
        CFRelease(result);
        return nullptr;
    }
    return result;
}

// Turns an unopenable helper application into an exception, while other failures give null.
CFURLRef CopyHelperURL(Helper which, CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL)
{
    bool helperMissing = false;
    CFURLRef result = FindHelper(which, bundlePath, outName, outAppURL, helperMissing);
    if (helperMissing)
        PPx::ThrowNilCFReference();
    return result;
}

// Starting, stopping and asking count a missing helper application as not found.
CFURLRef CopyHelperURLOrNull(Helper which, CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL)
{
    bool helperMissing = false;
    return FindHelper(which, bundlePath, outName, outAppURL, helperMissing);
}

// `found` tells whether an executable was located. The result is true only when one was located
// and a process runs it.
Boolean IsHelperRunning(Helper which, CFStringRef bundlePath, Boolean* found)
{
    PPx::CFURL executable(CopyHelperURLOrNull(which, bundlePath, nullptr, nullptr), PPx::retain_No);
    if (found)
        *found = executable.IsValid();
    return executable.IsValid() && qvx::IsRunning(executable.Get(), nullptr);
}

// Starts the executable with no parameters, without switching to it and without adding it to the
// recent items.
OSStatus Launch(CFURLRef executable)
{
    LSLaunchURLSpec request{};
    request.appURL = executable;
    request.itemURLs = nullptr;
    request.passThruParams = nullptr;
    request.launchFlags = kLSLaunchNoParams | kLSLaunchDontSwitch | kLSLaunchDontAddToRecents;
    return LSOpenFromURLSpec(&request, nullptr);
}

// Sends the standard quit event and disposes of the reply unread. The target descriptor can be
// disposed once the event exists, because the event holds its own copy of the address.
OSStatus SendQuit(const ProcessSerialNumber& psn)
{
    AEAddressDesc target{};
    OSStatus status = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &target);
    if (status != noErr)
        return status;
    AppleEvent event{};
    status = AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID, kAnyTransactionID,
        &event);
    AEDisposeDesc(&target);
    if (status != noErr)
        return status;
    AppleEvent reply{};
    status = AESendMessage(&event, &reply, kAEQueueReply, kAEDefaultTimeout);
    if (status == paramErr) {
        // The event layer here does not queue replies; the reply is never read, so no reply is the same.
        status = AESendMessage(&event, &reply, kAENoReply, kAEDefaultTimeout);
    }
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    return status;
}

}

CFURLRef CopyBackendURL(CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL)
{
    return CopyHelperURL(Helper::kBackend, bundlePath, outName, outAppURL);
}

CFURLRef CopyITunesHelperURL(CFStringRef bundlePath, CFStringRef* outName, CFURLRef* outAppURL)
{
    return CopyHelperURL(Helper::kITunes, bundlePath, outName, outAppURL);
}

Boolean IsBackendRunning(CFStringRef bundlePath, Boolean* found)
{
    return IsHelperRunning(Helper::kBackend, bundlePath, found);
}

Boolean IsITunesHelperRunning(CFStringRef bundlePath, Boolean* found)
{
    return IsHelperRunning(Helper::kITunes, bundlePath, found);
}

Boolean ToggleBackendState(CFStringRef bundlePath, Boolean* launched, Boolean resumeOnly)
{
    if (launched)
        *launched = false;
    CFStringRef rawName = nullptr;
    CFURLRef rawAppURL = nullptr;
    // The name and application URL are wrapped at once, so they are released on every return, the
    // early one included.
    PPx::CFURL executable(CopyHelperURLOrNull(Helper::kBackend, bundlePath, &rawName, &rawAppURL), PPx::retain_No);
    PPx::CFString name(rawName, PPx::retain_No);
    PPx::CFURL appURL(rawAppURL, PPx::retain_No);
    if (!executable.IsValid())
        return false;

    ProcessSerialNumber psn{};
    const bool running = qvx::IsRunning(executable.Get(), &psn);
    bool launch = false;
    // With `resumeOnly`, only a stopped helper that is already a login item is started. Otherwise,
    // a running helper is quit and a stopped one is started.
    if (resumeOnly) {
        launch = !running && UpdateLoginItems(appURL.UseRef(), name.Get(), kJustSeeIfItsThere);
    } else if (running) {
        // The quit result is not checked, and the login item is removed regardless.
        SendQuit(psn);
        UpdateLoginItems(appURL.UseRef(), name.Get(), kRemoveIfFound);
    } else {
        launch = true;
    }
    if (launch) {
        // The login-item state is read before adding, so a failed start removes only an entry this
        // call added.
        const bool wasLoginItem = UpdateLoginItems(appURL.UseRef(), name.Get(), kJustSeeIfItsThere);
        UpdateLoginItems(appURL.UseRef(), name.Get(), kAddIfNotFound);
        // A launcher that did not come up (Launch Services ends one that never does) must not
        // come back at every login either.
        const bool started = Launch(executable.Get()) == noErr && qvx::IsRunning(executable.Get(), nullptr);
        if (!started && !wasLoginItem)
            UpdateLoginItems(appURL.UseRef(), name.Get(), kRemoveIfFound);
        if (launched)
            *launched = started;
    }
    return true;
}

OSStatus LaunchITunesHelper(CFStringRef bundlePath)
{
    PPx::CFURL executable(CopyHelperURLOrNull(Helper::kITunes, bundlePath, nullptr, nullptr), PPx::retain_No);
    if (!executable.IsValid())
        return kLSApplicationNotFoundErr;
    // A running helper is not launched again, and noErr is reported.
    if (qvx::IsRunning(executable.Get(), nullptr))
        return noErr;
    return Launch(executable.Get());
}

int QuitITunesHelper(CFStringRef bundlePath)
{
    PPx::CFURL executable(CopyHelperURLOrNull(Helper::kITunes, bundlePath, nullptr, nullptr), PPx::retain_No);
    if (!executable.IsValid())
        return -2;
    ProcessSerialNumber psn{};
    if (!qvx::IsRunning(executable.Get(), &psn))
        return -1;
    return int(SendQuit(psn));
}

}

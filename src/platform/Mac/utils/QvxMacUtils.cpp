/*
 * Keeps the library's current bundle in one function-local static and exposes it through GetBundle
 * and the GetCurrentBundle pointer. The static starts as the main bundle, and SetBundle replaces
 * it with a bundle made from a POSIX path. The file also opens paths with Launch Services and
 * locates the system's Universal Access preference pane.
 */
#include "QvxMacUtils.h"

#include <standin/files.h>
#include <standin/launch.h>

#include <cstdio>

namespace qvx {

PPx::CFBundle& GetBundle()
{
    // CFBundleGetMainBundle returns a reference the caller does not own, so it is retained here.
    static PPx::CFBundle current(CFBundleGetMainBundle(), PPx::retain_Yes);
    return current;
}

void SetBundle(CFStringRef posixPath)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, posixPath, kCFURLPOSIXPathStyle, false);
    PPx::ThrowIfNilCF(url);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    // CFBundleCreate returns an owned reference, or null when the path is not a bundle, and that
    // reference goes straight to Adopt.
    CFRelease(url);
    GetBundle().Adopt(bundle);
}

OSStatus LSLaunchItem(CFStringRef posixPath)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, posixPath, kCFURLPOSIXPathStyle, false);
    // When no URL can be made, Launch Services is not called and paramErr is returned.
    OSStatus status = url ? LSOpenCFURLRef(url, nullptr) : OSStatus(paramErr);
    if (url)
        CFRelease(url);
    if (status != noErr)
        std::fprintf(stderr, "LSOpenCFURLRef error: %ld\n", static_cast<long>(status));
    return status;
}

PPx::FSObject UnivAccessPrefPane()
{
    FSRef folder;
    PPx::ThrowIfOSError(FSFindFolder(kSystemDomain, kPreferencePanesFolderType, kCreateFolder, &folder),
        "FSFindFolder failed");
    return PPx::FSObject(folder, CFSTR("UniversalAccessPref.prefPane"));
}

}

namespace {

CFBundleRef CurrentBundleOrThrow()
{
    return qvx::GetBundle().UseRef();
}

}

// This is a pointer so that a user of the library can point it at its own function; it starts at
// CurrentBundleOrThrow.
CFBundleRef (*GetCurrentBundle)() = CurrentBundleOrThrow;

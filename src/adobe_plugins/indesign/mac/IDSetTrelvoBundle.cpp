/*
 * Finds the plug-in's package on disk and makes it the current resource bundle. The host's plug-in
 * list is asked first. Failing that, the path is built from the host executable's location by
 * keeping what precedes the application folder and appending the installed plug-in path. The path
 * lives in one static string that each call overwrites, and every call returns the bundle that is
 * current afterwards.
 */
#include "IDSetTrelvoBundle.h"

#include "QvxMacUtils.h"
#include "QvxUtils.h"
#include "TrelvoID.h"

#include <climits>
#include <cstdio>
#include <string>

namespace trl {

namespace {

const char* const kApplicationFolder = "/Adobe InDesign CS2.app/Contents/MacOS/";
const char* const kInstalledPlugIn = "Plug-Ins/Trelvo/Trelvo InD 1.2.0.pln.framework";

std::string& BundlePath()
{
    static std::string path;
    return path;
}

bool PlugInLocation(std::string& path)
{
    InterfacePtr<IApplication> application(QueryHostApplication());
    InterfacePtr<IPlugInList> plugIns(application.get());
    IDFile file;
    if (!plugIns || !plugIns->GetPathName(kTrelvoPluginID, &file))
        return false;
    // Joins volume, parent folder and file name, adding a slash only before the file name.
    path = file.GetVolume().Text() + file.GetParentFolder().Text() + "/" + file.GetFileName().Text();
    return true;
}

std::string ExecutablePath()
{
    CFURLRef url = CFBundleCopyExecutableURL(CFBundleGetMainBundle());
    if (!url)
        return {};
    // Sized to the system path limit; a longer path makes the conversion fail and yields an empty
    // string.
    UInt8 path[PATH_MAX] = {};
    const bool made = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    return made ? reinterpret_cast<const char*>(path) : std::string();
}

// The installed place beside the host application; false when the host runs from elsewhere.
bool DefaultLocation(std::string& path)
{
    const std::string executable = ExecutablePath();
    // The last occurrence is used, so "/X" + application folder + executable name keeps "/X" and
    // gives "/X/" + installed plug-in path.
    const std::string::size_type at = executable.rfind(kApplicationFolder);
    if (at == std::string::npos)
        return false;
    path = executable.substr(0, at) + "/" + kInstalledPlugIn;
    return true;
}

}

CFBundleRef IDSetTrelvoBundle()
{
    std::string& path = BundlePath();
    if (PlugInLocation(path)) {
        std::fprintf(stderr, "%s: [%d] %s{%s}\n", kOurProductName, __LINE__, "InDesign plug-in location: ", path.c_str());
    } else {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__,
            "Error: unable to dynamically determine the InDesign plug-in location: will assume and try to work with default locations.");
        if (!DefaultLocation(path)) {
            std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__,
                "The host application is not in its installed folder: the current bundle stays as it is.");
            // Without a usable path the bundle is left as it was and returned.
            return qvx::GetBundle().Get();
        }
        std::fprintf(stderr, "%s: [%d] %s{%s}\n", kOurProductName, __LINE__,
            "Expecting InDesign plug-in to be in the following absolute location: ", path.c_str());
    }
    // If no CFString can be made of the path, SetBundle is skipped and the current bundle is still
    // returned.
    CFStringRef posix = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    // Any exception from SetBundle is caught here, so posix is still released below.
    try {
        if (posix)
            qvx::SetBundle(posix);
    } catch (...) {
        // No URL could be made of the path: the current bundle stays.
    }
    if (posix)
        CFRelease(posix);
    return qvx::GetBundle().Get();
}

}

/*
 * Builds the host's Profile from the main bundle's Info dictionary and the location of the running
 * executable, then fills the settings for each profile from the profile name. ReadProfile throws
 * std::runtime_error for a missing bundle, an executable outside a ".app" folder, an unknown
 * profile name, a version that is not two numbers, or a signature that is not four characters.
 */
#include "Profile.h"

#include "standin/cf.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace suitehost {

namespace {

std::string InfoString(CFBundleRef bundle, const char* key)
{
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, name);
    CFRelease(name);
    // A missing key or a value that is not a string gives an empty string, which the checks in
    // ReadProfile then reject for the name, version and signature.
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    return standin::cf::ToUtf8(static_cast<CFStringRef>(value));
}

}

Profile ReadProfile()
{
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle)
        throw std::runtime_error("no application bundle");
    Profile profile;
    profile.name = InfoString(bundle, "SuiteHostProfile");
    profile.signature = InfoString(bundle, "CFBundleSignature");
    profile.version = InfoString(bundle, "SuiteHostVersion");
    profile.bundleID = InfoString(bundle, "CFBundleIdentifier");
    // The path of the running executable, read through the Linux /proc link.
    const fs::path executable = fs::read_symlink("/proc/self/exe");
    // Three parents up from <App>.app/Contents/MacOS/<exe> is <App>.app.
    const fs::path app = executable.parent_path().parent_path().parent_path();
    if (app.extension() != ".app")
        throw std::runtime_error("not inside an application bundle: " + executable.string());
    profile.appPath = app.string();
    profile.processName = app.stem().string();
    // "image-editor" and "consumer" share the host caller and entry name and differ only in their
    // settings folder and preferences file. "drawing" has no host caller, uses its own plug-in
    // folder and extension, and switches the model.
    if (profile.name == "image-editor") {
        profile.hostCaller = "PS Photoshop";
        profile.entryName = "AutoPluginMain";
        profile.settingsFolder = "Adobe Photoshop CS2 Settings";
        profile.preferencesFile = "Adobe Photoshop CS2 Prefs.psp";
    } else if (profile.name == "consumer") {
        profile.hostCaller = "PS Photoshop";
        profile.entryName = "AutoPluginMain";
        profile.settingsFolder = "Adobe Photoshop Elements 4 Settings";
        profile.preferencesFile = "Adobe Photoshop Elements 4 Prefs.psp";
    } else if (profile.name == "drawing") {
        profile.entryName = "main";
        profile.model = standin::suitehost::HostModel::drawing;
        profile.pluginFolder = "Plug-ins";
        profile.pluginExtension = ".aip";
    } else {
        throw std::runtime_error("unknown host profile \"" + profile.name + "\"");
    }
    // "12.3" gives 12 and 3, "12" alone throws, and trailing text is ignored, so "1.2.3" gives 1
    // and 2.
    if (std::sscanf(profile.version.c_str(), "%d.%d", &profile.versionMajor, &profile.versionMinor) != 2)
        throw std::runtime_error("the bundle's version \"" + profile.version + "\" is not <major>.<minor>");
    // Four characters are required because main packs the signature into a four-byte code.
    if (profile.signature.size() != 4)
        throw std::runtime_error("the bundle's signature is not four characters");
    return profile;
}

}

/*
 * Locates the program's files: the preferences file in the user's Preferences folder, and the
 * defaults folder, skins, settings file and plug-in installer among the bundle's resources. It
 * also picks an unused document name. A resource URL the bundle cannot give, or a Preferences
 * folder that cannot be found, throws instead of producing an empty result.
 */
#include "orbimenuEnv.h"

#include "QvxMacUtils.h"

#include <standin/files.h>
#include <standin/launch.h>

const char* const kPrefFile = "Trelvo orbimenu Preferences";
const char* const kPluginsInstName = "Install Trelvo plug-ins.pkg";

namespace orbimenu {

const char* const kDefaults = "menus";
const char* const kSkinsFolder = "skins";

namespace {

PPx::CFURL BundleResource(const char* name)
{
    PPx::CFString resource(name);
    PPx::CFURL url = qvx::GetBundle().CopyResourceURL(resource.UseRef());
    PPx::ThrowIfNilCF(url.Get());
    return url;
}

}

PPx::FSObject UserPreferences()
{
    FSRef preferences;
    // kCreateFolder makes the user's Preferences folder when it does not yet exist.
    PPx::ThrowIfOSError(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &preferences),
        "FSFindFolder failed");
    PPx::CFString name(kPrefFile);
    return PPx::FSObject(preferences, name.UseRef());
}

PPx::FSObject DefaultsFolder(CFStringRef name)
{
    PPx::FSObject folder(BundleResource(kDefaults).UseRef());
    // A null or empty name gives the defaults folder itself.
    if (name && CFStringGetLength(name) >= 1)
        return PPx::FSObject(folder, name);
    return folder;
}

PPx::FSObject SkinsFolder(CFStringRef name)
{
    PPx::CFURL folder = BundleResource(kSkinsFolder);
    if (!name || CFStringGetLength(name) == 0)
        return PPx::FSObject(folder.UseRef());
    // The skin name is appended as a directory component of the skins folder.
    PPx::CFURL skin(CFURLCreateCopyAppendingPathComponent(nullptr, folder.UseRef(), name, true), PPx::retain_No);
    PPx::ThrowIfNilCF(skin.Get());
    return PPx::FSObject(skin.UseRef());
}

PPx::FSObject SettingsFile()
{
    return PPx::FSObject(BundleResource("~settings").UseRef());
}

OSStatus ReinstallPluginsCmd()
{
    // Opens the installer package with its default application.
    return LSOpenCFURLRef(BundleResource(kPluginsInstName).UseRef(), nullptr);
}

}

// Tries the bundle's localized string for "Untitled" first, then appends 1, 2 and so on. With
// "Untitled" and "Untitled1" taken, it returns "Untitled2".
PPx::CFString CreateUniqueName(const SetObject<CFStringRef>* names)
{
    PPx::ThrowIfNilCF(names);
    PPx::CFString base(CFBundleCopyLocalizedString(GetCurrentBundle(), CFSTR("Untitled"), nullptr, nullptr),
        PPx::retain_No);
    PPx::ThrowIfNilCF(base.Get());
    if (!names->Contains(base.Get()))
        return base;
    // The loop ends only when it finds a free name or a string cannot be made.
    for (int counter = 1;; ++counter) {
        PPx::CFString candidate(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%d"), base.Get(), counter),
            PPx::retain_No);
        PPx::ThrowIfNilCF(candidate.Get());
        if (!names->Contains(candidate.Get()))
            return candidate;
    }
}

#pragma once
// What the model needs of the application environment: the per-user settings root, the current
// bundle's defaults, skins and settings, folder creation, new UUID texts, the image editor's
// actions palette, the system version and alias resolution. The default environment asks the
// shared framework; a test may install another.

#include "SetObject.h"
#include "menus/seams/FileObjects.h"
#include "menus/seams/Text.h"

#include <memory>
#include <string>

namespace orbimenu {

class Environment {
public:
    virtual ~Environment() = default;
    // The user's Preferences folder.
    virtual PPx::FSObject PreferencesFolder() const;
    // "Trelvo orbimenu Preferences" in the user's Preferences folder.
    virtual PPx::FSObject UserPreferences() const;
    // The bundle's "menus" folder or its item `name`; throws 'cfnr' without "menus".
    virtual PPx::FSObject DefaultsFolder(const PPx::CFString& name) const;
    // The bundle's "skins" folder; throws 'cfnr' without it.
    virtual PPx::FSObject SkinsFolder() const;
    // The bundle's "~settings"; throws 'cfnr' without it.
    virtual PPx::FSObject SettingsFile() const;
    // Creates one folder; `finderFlag` marks the per-user root. Throws on failure.
    virtual void CreateFolder(PPx::FSObject& folder, bool finderFlag) const;
    virtual PPx::CFString UUIDString() const;
    // The bundle's localized "Untitled", else it followed by 1, 2, ..., the first not taken.
    virtual PPx::CFString UniqueName(const SetObject<CFStringRef>& taken) const;
    // The image editor's "Actions Palette.psp"; invalid without its settings folder.
    virtual PPx::FSObject ActionsPaletteFile() const;
    // The system version as 0xMMmb (0x1049 for 10.4.9).
    virtual unsigned SystemVersion() const { return 0x1049; }
    // Resolves alias data (a POSIX path in UTF-8) without any user interaction; invalid when it
    // cannot be resolved.
    virtual PPx::FSObject ResolveAlias(const std::string& aliasData) const;
};

// The process's environment; the default one until another is installed.
const Environment& Env();
void SetEnvironment(std::unique_ptr<Environment> environment);

// The model's short forms of the environment's folders.
inline PPx::FSObject DefaultsFolderRef(const PPx::CFString& setName = PPx::CFString())
{
    return Env().DefaultsFolder(setName);
}
inline PPx::FSObject SettingsFileRef()
{
    return Env().SettingsFile();
}

}

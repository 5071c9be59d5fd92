#pragma once
// What the model needs of the application environment: the per-user settings root, the bundle's
// resource folder (with "menus", "skins" and "~settings"), folder creation and new UUID texts.
// The shared framework provides these; the model reaches them through this one interface.

#include "menus/seams/FileRef.h"

#include <memory>
#include <string>

namespace orbimenu {

class Environment {
public:
    virtual ~Environment() = default;
    // The user's Preferences folder ($HOME/Library/Preferences).
    virtual FileRef PreferencesFolder() const;
    // "Trelvo orbimenu Preferences" in the user's Preferences folder.
    virtual FileRef UserPreferences() const;
    // The current bundle's resource folder; invalid when there is none.
    virtual FileRef ResourcesFolder() const;
    // Creates one folder; `finderFlag` marks the per-user root. Throws on failure.
    virtual void CreateFolder(const FileRef& folder, bool finderFlag) const;
    virtual std::wstring UUIDString() const;
    // The image editor's "Actions Palette.psp" in its settings folder; invalid without that folder.
    virtual FileRef ActionsPaletteFile() const;
    // The system version as 0xMMmb (0x1049 for 10.4.9).
    virtual unsigned SystemVersion() const { return 0x1049; }
    // Resolves alias data (a POSIX path in UTF-8) without any user interaction; invalid when it
    // cannot be resolved.
    virtual FileRef ResolveAlias(const std::string& aliasData) const;
};

// The process's environment; a default one until another is installed.
const Environment& Env();
void SetEnvironment(std::unique_ptr<Environment> environment);

// The resource folder used by the default environment.
void SetResourcesFolder(const FileRef& folder);

// The bundle's "menus" folder, or its sub-folder for a set; throws 'cfnr' without "menus".
FileRef DefaultsFolder(const std::wstring& setName = std::wstring());
// The bundle's "~settings"; throws 'cfnr' when the bundle has none.
FileRef SettingsFile();

}

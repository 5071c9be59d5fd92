#pragma once
// Where each program of the system finds its data: the per-user settings folder and the folders
// and files that ship inside the current bundle; unique default names; the plug-in installer.

#include "SetObject.h"

#include <standin/ppx.h>

extern const char* const kPrefFile;        // "Trelvo orbimenu Preferences"
extern const char* const kPluginsInstName; // "Install Trelvo plug-ins.pkg"

namespace orbimenu {

extern const char* const kDefaults;    // "menus"
extern const char* const kSkinsFolder; // "skins"

// The settings folder in the user's Preferences folder (which is created when missing); the
// settings folder itself is not created.
PPx::FSObject UserPreferences();
// The bundle's "menus" folder, or the item `name` inside it. Throws 'cfnr' without the folder.
PPx::FSObject DefaultsFolder(CFStringRef name);
// The bundle's "skins" folder, or the folder `name` inside it. Throws 'cfnr' without the folder.
PPx::FSObject SkinsFolder(CFStringRef name);
// The bundle's "~settings" file. Throws 'cfnr' without it.
PPx::FSObject SettingsFile();
// Opens the bundle's plug-in installer package. Throws 'cfnr' without it.
OSStatus ReinstallPluginsCmd();

}

// "Untitled", else "Untitled1", "Untitled2"..., the first not in `names`. Throws 'cfnr' for a null set.
PPx::CFString CreateUniqueName(const SetObject<CFStringRef>* names);

#pragma once
// What the host's bundle says about the host it stands for.

#include "standin/suitehost/host.h"

#include <string>

namespace suitehost {

struct Profile {
    std::string name;        // "SuiteHostProfile": "image-editor", "consumer" or "drawing"
    std::string signature;   // CFBundleSignature: "8BIM"
    std::string version;     // "SuiteHostVersion": "9.0"
    int versionMajor = 0;    // what the host answers when asked for its version
    int versionMinor = 0;
    std::string processName; // the bundle's name without ".app"
    std::string bundleID;
    std::string appPath;     // the ".app" folder
    std::string hostCaller;  // the host's own caller of "Do It"; none in the drawing application
    std::string entryName;   // the plug-ins' entry point
    std::string pluginFolder = "Plug-Ins";     // beside the application folder, as the host spells it
    std::string pluginExtension = ".plugin";
    // The host's own preferences file in the user's Preferences folder (image editor and its
    // consumer edition only).
    std::string settingsFolder;
    std::string preferencesFile;
    standin::suitehost::HostModel model = standin::suitehost::HostModel::imageEditor;
};

// Read from the main bundle; throws std::runtime_error for a bundle without a known profile.
Profile ReadProfile();

}

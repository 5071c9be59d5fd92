#pragma once
// The consumer edition of the plug-in ("Trelvo PSE 1.2.0"); the image editor's counterpart has
// the same names.

#include "standin/core.h"

namespace trl::edition {

inline constexpr UInt32 kHostSignature = '8ELE';
inline constexpr int kDefaultCommandPort = 5544;
// Also the preference domain (port override, "BannerShown").
inline constexpr const char* kBundleIdentifier = "com.karvesta.trelvo.pseplugin";
inline constexpr const char* kPreferenceDomain = kBundleIdentifier;
// Where the plug-in's bundle lies beside the host application when the host gives no path; both
// editions look for the image editor's application name.
inline constexpr const char* kPluginFolder = "Plug-Ins/Trelvo/Trelvo PSE 1.2.0.plugin/";
inline constexpr const char* kHostExecutableFolder = "/Adobe Photoshop CS2.app/Contents/MacOS/";
inline constexpr const char* kSplashImage = "PSESplash";
inline constexpr const char* kHostNameInAbout = "Adobe\u00AE Photoshop\u00AE Elements 4.0";
// Below the user's Preferences folder.
inline constexpr const char* kHostPreferencesFile =
    "/Adobe Photoshop Elements 4 Settings/Adobe Photoshop Elements 4 Prefs.psp";
// Device button 1 only explains that the static value adjustment is not offered.
inline constexpr bool kStaticValueControl = false;
// The hand leaving the device writes a pending value at once.
inline constexpr bool kWriteWhenHandLeaves = true;
// The next device step waits until the host has redrawn the new diameter.
inline constexpr bool kDiameterWaitsForRefresh = true;

}

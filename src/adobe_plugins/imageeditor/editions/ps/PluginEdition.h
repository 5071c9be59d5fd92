#pragma once
// The image editor's edition of the plug-in ("Trelvo PS 1.2.0"); the consumer edition's
// counterpart has the same names.

#include "standin/core.h"

namespace trl::edition {

inline constexpr UInt32 kHostSignature = '8BIM';
inline constexpr int kDefaultCommandPort = 5540;
// Also the preference domain (port override, "BannerShown").
inline constexpr const char* kBundleIdentifier = "com.karvesta.trelvo.psplugin";
inline constexpr const char* kPreferenceDomain = kBundleIdentifier;
// Where the plug-in's bundle lies beside the host application when the host gives no path; both
// editions look for the image editor's application name.
inline constexpr const char* kPluginFolder = "Plug-Ins/Trelvo/Trelvo PS 1.2.0.plugin/";
inline constexpr const char* kHostExecutableFolder = "/Adobe Photoshop CS2.app/Contents/MacOS/";
inline constexpr const char* kSplashImage = "PSSplash";
inline constexpr const char* kHostNameInAbout = "Adobe\u00AE Photoshop\u00AE CS2";
// Below the user's Preferences folder.
inline constexpr const char* kHostPreferencesFile = "Adobe Photoshop CS2 Settings/Adobe Photoshop CS2 Prefs.psp";
// Device button 1 toggles the static value adjustment.
inline constexpr bool kStaticValueControl = true;
// The hand leaving the device writes a pending value at once (else a second later).
inline constexpr bool kWriteWhenHandLeaves = false;
// The brush diameter is set without waiting for the host's redraw.
inline constexpr bool kDiameterWaitsForRefresh = false;

}

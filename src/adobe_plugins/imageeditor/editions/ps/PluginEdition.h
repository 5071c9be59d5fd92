#pragma once
// The image editor's edition of the plug-in ("Trelvo PS 1.2.0"); the consumer edition's
// counterpart has the same names.

#include "standin/core.h"

namespace trl::edition {

inline constexpr const char* kBundleName = "Trelvo PS 1.2.0";
inline constexpr UInt32 kHostSignature = '8BIM';
inline constexpr int kDefaultCommandPort = 5540;
// Also the preference domain (port override, "BannerShown").
inline constexpr const char* kBundleIdentifier = "com.karvesta.trelvo.psplugin";
inline constexpr const char* kHostNameInAbout = "Adobe\u00AE Photoshop\u00AE CS2";
// Below the user's Preferences folder.
inline constexpr const char* kHostPreferencesFile = "Adobe Photoshop CS2 Settings/Adobe Photoshop CS2 Prefs.psp";
// Device button 1 toggles the static value adjustment.
inline constexpr bool kStaticValueControl = true;
// The brush diameter is set without waiting for the host's redraw.
inline constexpr bool kDiameterWaitsForRefresh = false;

}

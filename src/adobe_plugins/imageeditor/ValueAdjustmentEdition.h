#pragma once
// What differs between the image editor's plug-in and the consumer edition's, both built from
// these sources (TRELVO_PSE_EDITION set for the consumer edition).

namespace trl::edition {

#if TRELVO_PSE_EDITION
inline constexpr const char* kPreferenceDomain = "com.karvesta.trelvo.pseplugin";
inline constexpr const char* kPluginFolder = "Plug-Ins/Trelvo/Trelvo PSE 1.2.0.plugin/";
inline constexpr const char* kSplashImage = "PSESplash";
// The hand leaving the device writes a pending value at once.
inline constexpr bool kWriteWhenHandLeaves = true;
#else
inline constexpr const char* kPreferenceDomain = "com.karvesta.trelvo.psplugin";
inline constexpr const char* kPluginFolder = "Plug-Ins/Trelvo/Trelvo PS 1.2.0.plugin/";
inline constexpr const char* kSplashImage = "PSSplash";
inline constexpr bool kWriteWhenHandLeaves = false;
#endif

// Both editions look for the image editor's application when they must find their own folder.
inline constexpr const char* kHostExecutableFolder = "/Adobe Photoshop CS2.app/Contents/MacOS/";

}

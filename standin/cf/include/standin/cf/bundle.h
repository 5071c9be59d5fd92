#pragma once
// Bundles are folders: Contents/Info.plist, Contents/MacOS/<executable>, Contents/Resources with
// <language>.lproj folders holding .strings tables.

#include <standin/cf/base.h>
#include <standin/cf/string.h>
#include <standin/cf/url.h>

#include <string>

struct OpaqueCFBundle;
using CFBundleRef = OpaqueCFBundle*;

extern const CFStringRef kCFBundleNameKey;
extern const CFStringRef kCFBundleIdentifierKey;
extern const CFStringRef kCFBundleExecutableKey;
extern const CFStringRef kCFBundleVersionKey;
extern const CFStringRef kCFBundleInfoDictionaryVersionKey;

CFTypeID CFBundleGetTypeID();
// The process's bundle: the one SetMainBundlePath or TRELVO_MAIN_BUNDLE names, else the ".app" folder
// around the executable when it lies in Contents/MacOS,
// otherwise the executable's folder.
CFBundleRef CFBundleGetMainBundle();
// Null unless the URL names an existing folder; one bundle object per folder.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// Among the bundles this process has made.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// Null when no such file or folder exists; looked for in Resources, then in the language folder.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
    CFStringRef subDirName);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName);
// From Resources/<language>.lproj/<table>.strings (null table: "Localizable"); a missing key gives
// `value`, or the key itself when `value` is null or empty.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName);

#define CFCopyLocalizedString(key, comment) \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), nullptr)

namespace standin::cf {

// Makes `path` the main bundle (ours; tests and hosts that stand in for another program).
void SetMainBundlePath(const std::string& path);
std::string BundlePath(CFBundleRef bundle);

}

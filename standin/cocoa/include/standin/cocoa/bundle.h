#pragma once
// NSBundle over the Core Foundation stand-in's bundles. Bundles are made once per path and live
// as long as the process, as Cocoa's do.

#include <standin/cf.h>
#include <standin/cocoa/runtime.h>

#include <mutex>
#include <string>

class NSBundle {
public:
    // Null for a path that is not a bundle folder (a folder with "Contents").
    static NSBundle* bundleWithPath(CFStringRef path);
    // The process's own bundle (CFBundleGetMainBundle), whatever its folder holds.
    static NSBundle* mainBundle();

    CFBundleRef cfBundle() const { return mBundle; }
    CFStringRef bundlePath() const { return mPath; }
    CFDictionaryRef infoDictionary() const;
    // Not retained; null when missing.
    CFTypeRef objectForInfoDictionaryKey(CFStringRef key) const;
    // The path of a file of that name in the executable folder (autoreleased), or null.
    CFStringRef pathForAuxiliaryExecutable(CFStringRef executableName) const;
    // The path of the resource "<name>.<type>" (autoreleased), or null.
    CFStringRef pathForResource(CFStringRef name, CFStringRef type) const;
    // Autoreleased; a missing key gives `value`, or the key itself when `value` is null or empty.
    CFStringRef localizedStringForKey(CFStringRef key, CFStringRef value, CFStringRef tableName) const;
    // Loads the executable on first use (dlopen, resolve now, local scope) and answers the class
    // "NSPrincipalClass" names; null when the module cannot be loaded or the class is unknown,
    // with a line on standard error.
    const standin::cocoa::ObjCClass* principalClass();
    // Whether the executable was loaded (ours).
    bool isLoaded() const;

    NSBundle(const NSBundle&) = delete;
    NSBundle& operator=(const NSBundle&) = delete;

private:
    NSBundle(CFBundleRef bundle, CFStringRef path);
    static NSBundle* ForBundle(CFBundleRef bundle, const std::string& fallbackPath);
    bool load();

    CFBundleRef mBundle;
    CFStringRef mPath;
    mutable std::mutex mLoadMutex;
    void* mModule = nullptr;
};

/*
 * Gives each Core Foundation bundle a single NSBundle, made on first request and kept for the life
 * of the process, and answers paths, Info values and localized strings from it. load opens the
 * bundle's executable once so its classes register themselves. principalClass looks up the class
 * the Info dictionary names, after loading.
 */
#include "standin/cocoa/bundle.h"

#include "standin/cocoa.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

struct Bundles {
    std::mutex mutex;
    // By the Core Foundation bundle, which is made once per (normalised) path and never freed.
    std::map<CFBundleRef, std::unique_ptr<NSBundle>> byBundle;
};

// Never destroyed: a loaded module's objects may still reach their bundle at exit.
Bundles& Shared()
{
    static auto* bundles = new Bundles;
    return *bundles;
}

}

NSBundle::NSBundle(CFBundleRef bundle, CFStringRef path) : mBundle(bundle), mPath(path) {}

NSBundle* NSBundle::bundleWithPath(CFStringRef path)
{
    const std::string raw = standin::cf::ToUtf8(path);
    std::error_code error;
    // Only a directory with a Contents folder counts as a bundle; a filesystem error goes into the
    // error code and counts as no bundle.
    if (raw.empty() || !fs::is_directory(fs::path(raw) / "Contents", error))
        return nullptr;
    CFURLRef url = standin::cf::CreateFileURL(raw, true);
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    if (url)
        CFRelease(url);
    return ForBundle(bundle, raw);
}

// "." is the path used only when the main bundle gives no URL.
NSBundle* NSBundle::mainBundle() { return ForBundle(CFBundleGetMainBundle(), "."); }

NSBundle* NSBundle::ForBundle(CFBundleRef bundle, const std::string& raw)
{
    if (!bundle)
        return nullptr;
    auto& bundles = Shared();
    std::lock_guard lock(bundles.mutex);
    // The lock covers both lookup and creation, so two threads asking for the same bundle share
    // one object.
    auto& slot = bundles.byBundle[bundle];
    if (!slot) {
        CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
        CFStringRef bundlePath = bundleURL ? CFURLCopyFileSystemPath(bundleURL, kCFURLPOSIXPathStyle) : nullptr;
        if (bundleURL)
            CFRelease(bundleURL);
        // The path comes from the bundle's URL; the caller's text is used only when that URL gives
        // none.
        slot.reset(new NSBundle(bundle, bundlePath ? bundlePath : standin::cf::CreateStringUtf8(raw)));
    }
    return slot.get();
}

CFDictionaryRef NSBundle::infoDictionary() const { return CFBundleGetInfoDictionary(mBundle); }

CFTypeRef NSBundle::objectForInfoDictionaryKey(CFStringRef key) const
{
    return key ? CFBundleGetValueForInfoDictionaryKey(mBundle, key) : nullptr;
}

CFStringRef NSBundle::pathForAuxiliaryExecutable(CFStringRef executableName) const
{
    // A null name, no auxiliary executable or a URL without a path all give null; a found path is
    // autoreleased.
    if (!executableName)
        return nullptr;
    CFURLRef url = CFBundleCopyAuxiliaryExecutableURL(mBundle, executableName);
    if (!url)
        return nullptr;
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    CFRelease(url);
    return path ? static_cast<CFStringRef>(NSAutorelease(path)) : nullptr;
}

CFStringRef NSBundle::pathForResource(CFStringRef name, CFStringRef type) const
{
    // Same pattern for resources: null for a null name or no match, otherwise an autoreleased
    // POSIX path.
    if (!name)
        return nullptr;
    CFURLRef url = CFBundleCopyResourceURL(mBundle, name, type, nullptr);
    if (!url)
        return nullptr;
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    CFRelease(url);
    return path ? static_cast<CFStringRef>(NSAutorelease(path)) : nullptr;
}

CFStringRef NSBundle::localizedStringForKey(CFStringRef key, CFStringRef value, CFStringRef tableName) const
{
    CFStringRef text = CFBundleCopyLocalizedString(mBundle, key, value, tableName);
    return text ? static_cast<CFStringRef>(NSAutorelease(text)) : nullptr;
}

bool NSBundle::isLoaded() const
{
    std::lock_guard lock(mLoadMutex);
    return mModule != nullptr;
}

bool NSBundle::load()
{
    std::lock_guard lock(mLoadMutex);
    // Loading is idempotent under the lock. A failed load leaves the module null, so a later call
    // tries again.
    if (mModule)
        return true;
    CFURLRef url = CFBundleCopyExecutableURL(mBundle);
    const std::string executable = url ? standin::cf::PosixPath(url) : std::string();
    if (url)
        CFRelease(url);
    if (executable.empty()) {
        std::fprintf(stderr, "NSBundle: %s has no executable\n", standin::cf::ToUtf8(mPath).c_str());
        return false;
    }
    // The module's classes join the class table from its static initialisers. It is never unloaded.
    mModule = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mModule) {
        std::fprintf(stderr, "NSBundle: cannot load %s: %s\n", executable.c_str(), dlerror());
        return false;
    }
    return true;
}

const standin::cocoa::ObjCClass* NSBundle::principalClass()
{
    // Loading first lets the module's static initialisers register its classes before the lookup.
    // Each failure prints its reason and gives null.
    if (!load())
        return nullptr;
    CFTypeRef name = objectForInfoDictionaryKey(CFSTR("NSPrincipalClass"));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID()) {
        std::fprintf(stderr, "NSBundle: %s names no principal class\n", standin::cf::ToUtf8(mPath).c_str());
        return nullptr;
    }
    const auto* found = standin::cocoa::LookUpClass(standin::cf::ToUtf8(static_cast<CFStringRef>(name)));
    if (!found)
        std::fprintf(stderr, "NSBundle: %s: no class %s was registered\n", standin::cf::ToUtf8(mPath).c_str(),
            standin::cf::ToUtf8(static_cast<CFStringRef>(name)).c_str());
    return found;
}

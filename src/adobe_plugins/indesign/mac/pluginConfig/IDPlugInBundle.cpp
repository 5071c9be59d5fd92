/*
 * Finds the bundle for the plug-in's classes by asking the dynamic loader which file holds this
 * function, then checking whether that file's folder has Contents/Info.plist. If it does, a new
 * CFBundle is made for that folder; if not, or if any step fails, the process's current bundle is
 * returned.
 */
#include "IDPlugInBundle.h"

#include "QvxMacUtils.h"

#include <dlfcn.h>
#include <filesystem>

CFBundleRef IDPlugInClassBundle()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&IDPlugInClassBundle), &info) && info.dli_fname) {
        const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
        std::error_code error;
        if (std::filesystem::exists(folder / "Contents" / "Info.plist", error)) {
            CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr,
                reinterpret_cast<const UInt8*>(folder.c_str()), CFIndex(folder.native().size()), true);
            CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
            if (url)
                CFRelease(url);
            // One bundle object per folder, kept for the process's life.
            if (bundle)
                return bundle;
        }
    }
    return qvx::GetBundle().UseRef();
}

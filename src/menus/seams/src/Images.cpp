/*
 * Loads pictures of commands through a replaceable ImageLoader. The default loader passes each
 * request to the shared framework's loaders and takes ownership of what they return. Both the
 * image-file lookup and the URL icon lookup first require a single-component name, so a name
 * cannot reach outside the folder. Installing null restores the default loader.
 */
#include "menus/seams/Images.h"

namespace orbimenu {

namespace {

std::unique_ptr<ImageLoader>& Installed()
{
    // The default loader is created on first use.
    static std::unique_ptr<ImageLoader> loader = std::make_unique<ImageLoader>();
    return loader;
}

}

std::unique_ptr<ImageToken> ImageLoader::GetFileIcon(const PPx::CFString& path) const
{
    return std::unique_ptr<ImageToken>(::GetFileIcon(path));
}

std::unique_ptr<ImageToken> ImageLoader::LoadImageFile(const PPx::FSObject& folder, const PPx::CFString& name) const
{
    // Only a plain name is looked up inside the image folders.
    if (!IsSingleComponentName(name))
        return nullptr;
    return std::unique_ptr<ImageToken>(::LoadImageFile(folder, name));
}

std::unique_ptr<ImageToken> ImageLoader::GetURLIcon(const PPx::FSObject& folder, const PPx::CFString& name) const
{
    if (!IsSingleComponentName(name) || !folder.IsValid())
        return nullptr;
    // The URL is built from the folder's POSIX path, a "/" and the name's UTF-8 text, and is taken
    // as a plain path URL.
    PPx::CFURL url(PPx::CFString(folder.GetPOSIXPath() + "/" + name.GetUTF8()).UseRef(), false);
    // A path that makes no valid URL gives no icon instead of an error.
    if (!url.IsValid())
        return nullptr;
    return std::unique_ptr<ImageToken>(::GetURLIcon(url));
}

const ImageLoader& Images()
{
    return *Installed();
}

void SetImageLoader(std::unique_ptr<ImageLoader> loader)
{
    // Installing null puts back a fresh default loader.
    Installed() = loader ? std::move(loader) : std::make_unique<ImageLoader>();
}

}

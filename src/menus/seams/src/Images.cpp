#include "menus/seams/Images.h"

namespace orbimenu {

namespace {

std::unique_ptr<ImageLoader>& Installed()
{
    static std::unique_ptr<ImageLoader> loader = std::make_unique<ImageLoader>();
    return loader;
}

}

PPx::CFString CFText(const std::wstring& text)
{
    return PPx::CFString(ToUtf8(text));
}

std::wstring WideText(CFStringRef text)
{
    return text ? FromUtf8(PPx::CFString(text, PPx::retain_Yes).GetUTF8()) : std::wstring();
}

ImageFile::ImageFile(const PPx::CFString& name) : mName(name)
{
}

std::unique_ptr<ImageToken> ImageLoader::GetFileIcon(const std::wstring& path) const
{
    return std::unique_ptr<ImageToken>(::GetFileIcon(CFText(path)));
}

std::unique_ptr<ImageToken> ImageLoader::LoadImageFile(const FileRef& folder, const std::wstring& name) const
{
    // Only a plain name is looked up inside the image folders.
    if (!IsSingleComponentName(name))
        return nullptr;
    return std::unique_ptr<ImageToken>(::LoadImageFile(PPx::FSObject(folder.PathText()), CFText(name)));
}

std::unique_ptr<ImageToken> ImageLoader::GetURLIcon(const FileRef& folder, const std::wstring& name) const
{
    if (!IsSingleComponentName(name))
        return nullptr;
    PPx::CFURL url(CFText(FromUtf8(folder.Child(name).PathText())).UseRef(), false);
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
    Installed() = loader ? std::move(loader) : std::make_unique<ImageLoader>();
}

}

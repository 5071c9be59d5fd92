#include "menus/seams/Images.h"

#include <algorithm>
#include <fstream>

namespace orbimenu {

namespace {

class LoadedImage : public ImageToken {
public:
    explicit LoadedImage(std::wstring file) : mFile(std::move(file)) {}
    bool HasImage() const override { return true; }
    std::wstring Filename() const override { return mFile; }

private:
    std::wstring mFile;
};

bool IsPng(const FileRef& file)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(file.Path(), std::ios::binary);
    unsigned char head[8] = {};
    return in.read(reinterpret_cast<char*>(head), 8) && std::equal(head, head + 8, kSignature);
}

std::unique_ptr<ImageLoader>& Installed()
{
    static std::unique_ptr<ImageLoader> loader = std::make_unique<ImageLoader>();
    return loader;
}

}

std::unique_ptr<ImageToken> ImageLoader::GetFileIcon(const std::wstring& path) const
{
    FileRef file{std::filesystem::path(ToUtf8(path))};
    if (file.Path().is_absolute() && file.IsPlainFile())
        return std::make_unique<LoadedImage>(path);
    return nullptr;
}

std::unique_ptr<ImageToken> ImageLoader::LoadImageFile(const FileRef& folder, const std::wstring& name) const
{
    if (!IsSingleComponentName(name))
        return nullptr;
    FileRef file = folder.Child(name);
    if (file.IsPlainFile() && IsPng(file))
        return std::make_unique<LoadedImage>(FromUtf8(file.PathText()));
    return nullptr;
}

std::unique_ptr<ImageToken> ImageLoader::GetURLIcon(const FileRef&, const std::wstring&) const
{
    return nullptr;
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

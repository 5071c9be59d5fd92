#pragma once
// Pictures of commands. The image and icon loaders belong to the shared framework; the model
// reaches them through ImageLoader, and an image found nowhere is an ImageFile that carries only
// its name.

#include "menus/seams/FileRef.h"

#include <memory>
#include <string>

namespace orbimenu {

class ImageToken {
public:
    virtual ~ImageToken() = default;
    virtual bool HasImage() const = 0;
    // The file the picture came from, or the name it was asked for.
    virtual std::wstring Filename() const = 0;
};

// A picture that carries only its file name and no pixels.
class ImageFile : public ImageToken {
public:
    explicit ImageFile(std::wstring name) : mName(std::move(name)) {}
    bool HasImage() const override { return false; }
    std::wstring Filename() const override { return mName; }

private:
    std::wstring mName;
};

class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    // The icon of the file at an absolute path.
    virtual std::unique_ptr<ImageToken> GetFileIcon(const std::wstring& path) const;
    // The image file `name` in `folder`.
    virtual std::unique_ptr<ImageToken> LoadImageFile(const FileRef& folder, const std::wstring& name) const;
    // The icon of the item at the folder's URL with `name` appended.
    virtual std::unique_ptr<ImageToken> GetURLIcon(const FileRef& folder, const std::wstring& name) const;
};

const ImageLoader& Images();
void SetImageLoader(std::unique_ptr<ImageLoader> loader);

}

#pragma once
// Pictures of commands, through the shared framework's image and icon loaders. An image found
// nowhere is an ImageFile: a picture that carries only its file name.

#include "IconUtils.h"
#include "menus/seams/Text.h"
#include "wheel/ImageFile.h"
#include "standin/ppx.h"

#include <memory>
#include <string>

namespace orbimenu {

using ImageToken = ::ImageToken;

// An image without pixels: it draws nothing and is never hit.
using ImageFile = ::ImageFile;

class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    // The icon of the file at a path.
    virtual std::unique_ptr<ImageToken> GetFileIcon(const PPx::CFString& path) const;
    // The image file `name` in `folder`.
    virtual std::unique_ptr<ImageToken> LoadImageFile(const PPx::FSObject& folder, const PPx::CFString& name) const;
    // The icon of the item at the folder's URL with `name` appended.
    virtual std::unique_ptr<ImageToken> GetURLIcon(const PPx::FSObject& folder, const PPx::CFString& name) const;
};

const ImageLoader& Images();
void SetImageLoader(std::unique_ptr<ImageLoader> loader);

}

#pragma once
// Pictures of commands, through the shared framework's image and icon loaders. An image found
// nowhere is an ImageFile: a picture that carries only its file name.

#include "IconUtils.h"
#include "menus/seams/Text.h"
#include "standin/ppx.h"

#include <memory>
#include <string>

namespace orbimenu {

using ImageToken = ::ImageToken;

// An image without pixels: it draws nothing and is never hit.
class ImageFile : public ImageToken {
public:
    explicit ImageFile(const PPx::CFString& name);
    bool HasImage() const override { return false; }
    // Throws 'cfnr' for a null name.
    CFStringRef Filename() const override { return mName.UseRef(); }
    void Draw(CGContextRef, CGRect) const override {}
    bool HitTest(CGPoint, CGRect) const override { return false; }

private:
    PPx::CFString mName;
};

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

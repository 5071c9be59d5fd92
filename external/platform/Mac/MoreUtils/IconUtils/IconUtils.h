#pragma once
// Pictures of two kinds, PNG images and system icons, behind one interface (ImageToken), with
// PNG loading (a process-wide cache per deliverable), file and URL icons, image views and icon
// plotting right side up in flipped contexts.

#include "CFUtils.h"
#include "RefCountUtils.h"

#include <standin/icons.h>
#include <standin/ppx.h>
#include <standin/toolkit.h>

#include <set>
#include <string>
#include <type_traits>

class ImageToken {
public:
    virtual ~ImageToken() = default;
    virtual bool HasImage() const = 0;
    virtual std::size_t Width() const { return 0; }
    virtual std::size_t Height() const { return 0; }
    virtual operator IconRef() const { return nullptr; }
    virtual operator CGImageRef() const { return nullptr; }
    virtual CFStringRef Filename() const { return nullptr; }
    virtual void Draw(CGContextRef context, CGRect rect) const = 0;
    virtual bool HitTest(CGPoint point, CGRect rect) const = 0;
};

class IconImage {
public:
    virtual ~IconImage() = default;
    virtual IconRef Icon() const { return nullptr; }
    virtual CGImageRef Image() const { return nullptr; }
    virtual void Draw(CGContextRef context, CGRect rect) const = 0;
    virtual bool HitTest(CGPoint point, CGRect rect) const = 0;
};

enum Orientation { kNormalOrientation = 0 };

template<Orientation O>
class IconWrapper : public IconImage, public RefCountUtils::Reference<OpaqueIconRef*> {
public:
    explicit IconWrapper(IconRef icon) : RefCountUtils::Reference<OpaqueIconRef*>(icon) { }
    ~IconWrapper() override = default;

    IconRef Icon() const override { return _reference; }
    // The largest square centred in the rectangle.
    static CGRect SquareAndCenter(CGRect rect);
    void Draw(CGContextRef context, CGRect rect) const override;
    bool HitTest(CGPoint point, CGRect rect) const override;
};

template<Orientation O>
class CGImageWrapper : public IconImage, public CFUtils::CGImage {
public:
    explicit CGImageWrapper(CGImageRef image) : CFUtils::CGImage(image) { }
    ~CGImageWrapper() override = default;

    CGImageRef Image() const override { return AsConstRef(); }
    void Draw(CGContextRef context, CGRect rect) const override;
    bool HitTest(CGPoint point, CGRect rect) const override;
};

template<class R, class W>
class ImageProxy : public ImageToken {
public:
    // Takes ownership of the reference.
    explicit ImageProxy(R reference) : mWrapper(reference) { }

    bool HasImage() const override { return Held() != nullptr; }
    operator IconRef() const override
    {
        if constexpr (std::is_same_v<R, IconRef>)
            return Held();
        else
            return nullptr;
    }
    operator CGImageRef() const override
    {
        if constexpr (std::is_same_v<R, CGImageRef>)
            return Held();
        else
            return nullptr;
    }
    void Draw(CGContextRef context, CGRect rect) const override { mWrapper.Draw(context, rect); }
    bool HitTest(CGPoint point, CGRect rect) const override { return mWrapper.HitTest(point, rect); }

protected:
    R Held() const { return mWrapper.AsConstRef(); }

private:
    W mWrapper;
};

using IconToken = ImageProxy<OpaqueIconRef*, IconWrapper<kNormalOrientation>>;

// The image token; it completes nothing of the graphics layer, whose image type is OpaqueCGImage.
class CGImage : public ImageProxy<OpaqueCGImage*, CGImageWrapper<kNormalOrientation>> {
public:
    explicit CGImage(CGImageRef image) : ImageProxy(image) { }
    std::size_t Width() const override { return CGImageGetWidth(Held()); }
    std::size_t Height() const override { return CGImageGetHeight(Held()); }
};

// The PNG resource of that name in the bundle, owned by the caller; null when missing or bad.
CGImageRef LoadPNGImage(CFStringRef name, CFBundleRef bundle);
// Pictures larger than any wheel can show are refused before they are decoded.
inline constexpr UInt32 kMostPictureSide = 4096;
// What a set of pictures loaded together (a skin's) may take once decoded, all of them: each one
// is charged once, by its path, before it is decoded.
class PictureBudget {
public:
    explicit PictureBudget(std::size_t mostBytes) : mLeft(mostBytes), mMost(mostBytes) { }
    // False, charging nothing, when the picture would take more than is left.
    bool Charge(const std::string& path, UInt32 width, UInt32 height);
    std::size_t Most() const { return mMost; }

private:
    std::size_t mLeft;
    std::size_t mMost;
    std::set<std::string> mCharged;
};
// Far more than any skin's pictures take, as the side limit is for one picture.
inline constexpr std::size_t kMostSkinPictureBytes = std::size_t(256) << 20;
// A new token for the PNG file of that name in the folder, or null; each path is read once. A file
// refused before decoding (no regular file, too large, over the budget when one is given) sets
// `refusal` to why; all but a budget's refusal are traced with the path.
CGImage* LoadImageFile(const PPx::FSObject& folder, const PPx::CFString& name, std::string* refusal = nullptr,
    PictureBudget* budget = nullptr);
// Charges the budget for the PNG file of that name in the folder by its header (or its cached
// picture), decoding nothing; false, with `refusal` saying why, when the budget refuses it. A file
// that cannot be sized charges nothing: loading it refuses it on its own.
bool ChargePictureFile(const PPx::FSObject& folder, const PPx::CFString& name, PictureBudget& budget,
    std::string* refusal = nullptr);
// A new token for the icon of the item at the path, or null.
ImageToken* GetFileIcon(const PPx::CFString& posixPath);
// A new token for the icon of the URL, or null; a null URL throws RuntimeError 'cfnr'.
ImageToken* GetURLIcon(const PPx::CFURL& url);
// Puts the PNG into the image view; with resize the view takes the image's size, keeping its
// left edge and vertical centre. Nothing happens when the PNG cannot be had.
void SetImageViewImage(ControlRef view, CFURLRef url, bool resize);
void SetImageViewImage(ControlRef view, CFStringRef name, bool resize);
// Plots the icon right side up into a context whose coordinates may be flipped.
OSStatus PlotIconRefInContextWithNormalOrientation(CGContextRef context, CGRect rect, IconAlignmentType align,
    IconTransformType transform, const RGBColor* labelColor, PlotIconRefFlags flags, IconRef icon);

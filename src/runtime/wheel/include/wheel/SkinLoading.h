#pragma once
// Reading the parts of a skin description: layer images with their placement, and the hot-spot
// rectangles placed against a layer's picture.

#include "generated/MenuSkin.h"
#include "wheel/SkinData.h"

#include <algorithm>
#include <memory>
#include <string>

// The PNG file of that name in the folder, or null when it is missing or no PNG. A picture refused
// before decoding (too large, no regular file, over the skin's budget) sets `refusal` to a text
// naming it.
std::unique_ptr<ImageToken> LoadImageFile(const PPx::FSObject& folder, const std::wstring& name,
    std::string* refusal = nullptr, PictureBudget* budget = nullptr);

// The file name an image element holds.
inline const std::wstring& ElementText(const MenuSkin::c_LayerType::c_Image& e) { return e.get_Image(); }
inline const std::wstring& ElementText(const MenuSkin::c_LayerType::c_MaskImage& e) { return e.get_MaskImage(); }
inline const std::wstring& ElementText(const MenuSkin::c_LayerType::c_RolloverImage& e) { return e.get_RolloverImage(); }
inline const std::wstring& ElementText(const MenuSkin::c_LayerType::c_SelectedImage& e) { return e.get_SelectedImage(); }

// Loads one picture element of a layer into its placement and grows the ring's extent by it.
// An image that cannot be loaded leaves the placement as it was.
template <class ImageElement>
void LoadLayerImage(const PPx::FSObject& folder, CGSize& extent, ImageInfo& placement, const ImageElement& element,
    std::string* refusal = nullptr, PictureBudget* budget = nullptr)
{
    const std::wstring& name = ElementText(element);
    placement.image = LoadImageFile(folder, name, refusal, budget);
    if (!placement.image)
        return;
    placement.opacity = element.isset_Opacity() ? element.get_Opacity() : 1.0f;
    placement.rect.size.width = element.isset_Width() ? element.get_Width() : CGFloat(placement.image->Width());
    placement.rect.size.height = element.isset_Height() ? element.get_Height() : CGFloat(placement.image->Height());
    placement.rect.origin.x = element.isset_Xoffset() ? element.get_Xoffset() : 0;
    placement.rect.origin.y = element.isset_Yoffset() ? element.get_Yoffset() : 0;
    extent.width = std::max(extent.width, placement.rect.origin.x + placement.rect.size.width);
    extent.height = std::max(extent.height, placement.rect.origin.y + placement.rect.size.height);
}

// A hot-spot rectangle: an element with only Width and Height is centred in the base; offsets are
// positions in the wheel; an empty element is the base.
template <class RectangleElement>
void GetLayerBounds(CGRect& result, const CGRect& base, const RectangleElement& element)
{
    // Halved toward zero, as integers.
    const int halfWidth = element.get_Width() / 2;
    const int halfHeight = element.get_Height() / 2;
    if (element.isset_Xoffset())
        result.origin.x = element.get_Xoffset();
    else if (element.isset_Width())
        result.origin.x = base.origin.x + (base.size.width * 0.5 - halfWidth);
    else
        result.origin.x = base.origin.x;
    if (element.isset_Yoffset())
        result.origin.y = element.get_Yoffset();
    else if (element.isset_Height())
        result.origin.y = base.origin.y + (base.size.height * 0.5 - halfHeight);
    else
        result.origin.y = base.origin.y;
    result.size.width = element.isset_Width() ? CGFloat(element.get_Width())
                                              : base.size.width - 2 * (result.origin.x - base.origin.x);
    result.size.height = element.isset_Height() ? CGFloat(element.get_Height())
                                                : base.size.height - 2 * (result.origin.y - base.origin.y);
}

#pragma once
// A loaded skin: its rings ("MenuLevel"), their layers in drawing order and the images they
// place. Numbering used by the wheel: the global layer index counts every layer of the skin in
// file order; the level index is a ring's position in the skin, the level number its Level; a
// slot is a hot spot's position among the hot spots of its ring. -2 stands for none.

#include "IconUtils.h"
#include "menus/retained.h"
#include "wheel/auto_ptr_vector.h"

#include <standin/graphics.h>
#include <standin/ppx.h>

#include <memory>

inline constexpr short kNone = -2;

extern const char* const kSkinFile;    // "~skin"
extern const char* const kDefaultSkin; // "default"

// Where one skin image is drawn, and how opaque.
struct ImageInfo {
    CGRect rect = CGRectZero;
    float opacity = 1.0f;
    std::unique_ptr<ImageToken> image;
};

class Layer {
public:
    enum ImageSlot { kPicture = 0, kMask = 1, kRollover = 2, kSelected = 3, kImageSlots = 4 };

    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;

    virtual bool IsHotSpot() const { return false; }
    virtual CGRect IconBounds() const { return CGRectZero; }
    virtual CGRect TextBounds() const { return CGRectZero; }
    virtual CGRect AdornmentBounds() const { return CGRectZero; }

    ImageInfo images[kImageSlots];
};

// A layer that is one slot of the menu.
class Hotspot : public Layer {
public:
    bool IsHotSpot() const override { return true; }
    CGRect IconBounds() const override { return iconBounds; }
    CGRect TextBounds() const override { return textBounds; }
    CGRect AdornmentBounds() const override { return adornmentBounds; }

    CGRect iconBounds = CGRectZero;
    CGRect textBounds = CGRectZero;
    CGRect adornmentBounds = CGRectZero;
    CGRect feedbackBounds = CGRectZero;
};

struct MenuLevel {
    int level = 0;
    CGSize size = CGSizeZero;
    auto_ptr_vector<Layer> layers;
};

// Made by the wheel's skin loader only, shared read-only afterwards.
class SkinData : public trl::retained {
public:
    // A new token for the picture of that name in the skin folder, or null.
    std::unique_ptr<ImageToken> GetImage(const CFStringRef& name) const;
    // The slot of a hot-spot layer and its level index; -2 otherwise (the level index is then the
    // number of rings).
    short MenuItemIndex(short layer, short* levelOut) const;
    // The layer with that global index and its level index; null (level index -2) when out of range.
    const Layer* GetLayer(short layer, short* levelOut) const;
    // The global index of a ring's first layer.
    short FirstLayerIndex(short levelIndex) const;

    CGSize size = CGSizeZero;
    PPx::FSObject folder;
    int hotSpotCount = 0;
    auto_ptr_vector<MenuLevel> levels;
    std::unique_ptr<ImageToken> feedbackImage;
    std::unique_ptr<ImageToken> selectedSubmenuAdornment;
    std::unique_ptr<ImageToken> unselectedSubmenuAdornment;
};

/*
 * Draws the wheel ring by ring, but only rings whose level is within the open level. For each
 * layer it picks an image from whether that layer is selected or under the mouse, then draws the
 * matching menu item's icon or name and an adornment. Menu items are matched to layers by walking
 * mItems alongside a running global layer index. Each pass saves and restores the graphics state,
 * and an inactive wheel is drawn at half opacity.
 */
#include "wheel/orbimenuWheel.h"

namespace {

constexpr float kInactiveStateOpacity = 0.5f;
constexpr float kDefaultRolloverOpacity = 0.1f;
constexpr float kDefaultSelectedOpacity = 0.25f;

// Reports which image DrawLayerState chose, so Draw can tell whether a rollover overlay belongs on
// top of it.
enum DrawnImage { kNothingDrawn, kStateImageDrawn, kMaskDrawn, kPictureDrawn };

// One image per layer and pass; a highlight replaces the picture rather than covering it.
DrawnImage DrawLayerState(const orbimenuWheel& wheel, CGContextRef context, const Layer& layer,
    Layer::ImageSlot state, bool active)
{
    const ImageInfo* chosen = nullptr;
    float opacity = 1.0f;
    DrawnImage drawn = kNothingDrawn;
    // Fallback order: the state's own image; otherwise, for rollover or selected only, the mask at
    // a fixed faint opacity (0.1 rollover, 0.25 selected), else the picture at its own opacity; a
    // kPicture layer without a picture draws nothing.
    if (layer.images[state].image) {
        chosen = &layer.images[state];
        opacity = chosen->opacity;
        drawn = kStateImageDrawn;
    } else if (state != Layer::kPicture) {
        if (layer.images[Layer::kMask].image) {
            chosen = &layer.images[Layer::kMask];
            opacity = state == Layer::kRollover ? kDefaultRolloverOpacity : kDefaultSelectedOpacity;
            drawn = kMaskDrawn;
        } else if (layer.images[Layer::kPicture].image) {
            chosen = &layer.images[Layer::kPicture];
            opacity = chosen->opacity;
            drawn = kPictureDrawn;
        }
    }
    if (!chosen)
        return kNothingDrawn;
    // CGContextSetAlpha replaces the alpha set in Draw rather than multiplying it, so the inactive
    // factor is applied again here: a rollover mask goes from 0.1 to 0.05.
    if (!active)
        opacity *= kInactiveStateOpacity;
    CGContextSetAlpha(context, opacity);
    chosen->image->Draw(context, wheel.Scale(chosen->rect));
    return drawn;
}

}

void orbimenuWheel::Draw(CGContextRef context, bool active) const
{
    if (!mSkin)
        return;
    CGContextSaveGState(context);
    if (!active)
        CGContextSetAlpha(context, kInactiveStateOpacity);
    // Counts layers across all rings; mSelection holds a global layer index per ring, so
    // subtracting this count gives the ring position. Example: ring 0 has 8 layers and ring 1's
    // selection is 10, so position 2 is selected.
    short global = 0;
    std::size_t itemIndex = 0;
    for (std::size_t levelIndex = 0; levelIndex < mSkin->levels.size(); ++levelIndex) {
        const MenuLevel& ring = *mSkin->levels[levelIndex];
        const short selection = mSelection[levelIndex];
        const short selectedPosition = selection == kNone ? kNone : short(selection - global);
        // Compared unsigned, so a negative ring level never counts as within a nonnegative open
        // level.
        const bool drawn = unsigned(ring.level) <= unsigned(mOpenLevel);
        for (std::size_t position = 0; position < ring.layers.size(); ++position, ++global) {
            const Layer& layer = *ring.layers[position];
            // An item matches only when its hotSpot equals the current global index, so mItems
            // must be in ascending hotSpot order; an item whose hotSpot is never reached stops
            // every later item from matching.
            const bool isItem = itemIndex < mItems.size() && mItems[itemIndex].hotSpot == global;
            if (!drawn) {
                // Hidden rings still step past their items so later rings stay in step with
                // mItems.
                itemIndex += isItem;
                continue;
            }
            const bool selected = short(position) == selectedPosition;
            const bool underMouse = global == mRollover;
            const Layer::ImageSlot state = selected ? Layer::kSelected : underMouse ? Layer::kRollover : Layer::kPicture;
            const DrawnImage first = DrawLayerState(*this, context, layer, state, active);
            // A selected layer under the mouse gets the rollover look drawn over the selected
            // image or mask, but not over a plain picture fallback.
            if (selected && underMouse && (first == kStateImageDrawn || first == kMaskDrawn))
                DrawLayerState(*this, context, layer, Layer::kRollover, active);
            if (isItem)
                DrawHotspotContents(context, layer, mItems[itemIndex++], short(levelIndex), underMouse, selected);
        }
    }
    CGContextRestoreGState(context);
}

void orbimenuWheel::DrawHotspotContents(CGContextRef context, const Layer& layer, const MenuItem& item,
    short levelIndex, bool underMouse, bool selected) const
{
    CGContextSaveGState(context);
    // Contents are drawn fully opaque, even on an inactive wheel.
    CGContextSetAlpha(context, 1.0);
    const bool hasAdornmentRect = !CGRectIsEmpty(layer.AdornmentBounds());
    const ImageToken* adornment = nullptr;
    // An icon is drawn in the icon bounds, with the rollover icon when the layer is under the
    // mouse or selected; without an icon, the short name goes in the text bounds.
    if (item.command) {
        const ImageToken* icon = item.command->GetIconImage(
            underMouse || selected ? orbimenuCmd::kRolloverIcon : orbimenuCmd::kNormalIcon);
        if (hasAdornmentRect)
            adornment = item.command->GetAdornment(
                selected ? orbimenuCmd::kSelectedAdornment : orbimenuCmd::kUnselectedAdornment);
        if (icon) {
            icon->Draw(context, Scale(layer.IconBounds()));
        } else {
            const PPx::CFString name = item.command->ShortName();
            if (name.IsValid())
                DrawText(name.Get(), Scale(layer.TextBounds()), context);
        }
    }
    const int levelNumber = mSkin->levels[std::size_t(levelIndex)]->level;
    // Adornments need an adornment rectangle and a loaded menu for this ring. The command's own
    // adornment comes first; without one, the skin's submenu adornment is drawn only when the
    // hotspot has a submenu.
    if (hasAdornmentRect && MenuAt(static_cast<unsigned short>(levelNumber))) {
        const CGRect rect = Scale(layer.AdornmentBounds());
        if (adornment) {
            if (adornment->HasImage()) {
                adornment->Draw(context, rect);
            } else if (CFStringRef name = adornment->Filename()) {
                // Known by name only: looked up in the skin folder for this drawing.
                if (const std::unique_ptr<ImageToken> loaded = mSkin->GetImage(name))
                    loaded->Draw(context, rect);
            }
        } else if (HasSubmenu(item.hotSpot)) {
            const ImageToken* submenu =
                selected ? mSkin->selectedSubmenuAdornment.get() : mSkin->unselectedSubmenuAdornment.get();
            if (submenu)
                submenu->Draw(context, rect);
        }
    }
    CGContextRestoreGState(context);
}

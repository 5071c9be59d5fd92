/*
 * Maps global layer numbers, counted through all rings in order, to rings, layers and hot-spot
 * slot numbers, and loads named images from the skin's folder.
 */
#include "wheel/SkinData.h"

#include "menus/seams/Text.h"

const char* const kSkinFile = "~skin";
const char* const kDefaultSkin = "default";

std::unique_ptr<ImageToken> SkinData::GetImage(const CFStringRef& name) const
{
    // Names come from the user's command files: only a plain name is looked up in the folder.
    const PPx::CFString text(name, PPx::retain_Yes);
    if (!orbimenu::IsSingleComponentName(text))
        return nullptr;
    return std::unique_ptr<ImageToken>(LoadImageFile(folder, text));
}

// The slot is the number of hot spots before the layer in its ring. E.g. ring 0 has 3 layers and
// ring 1 holds plain, hot, hot; layer 5 is then slot 1 of ring 1.
short SkinData::MenuItemIndex(short layer, short* levelOut) const
{
    short global = 0;
    for (std::size_t levelIndex = 0; levelIndex < levels.size(); ++levelIndex) {
        const MenuLevel& ring = *levels[levelIndex];
        short slot = 0;
        for (std::size_t position = 0; position < ring.layers.size(); ++position, ++global) {
            const bool hotSpot = ring.layers[position]->IsHotSpot();
            if (global == layer && hotSpot) {
                if (levelOut)
                    *levelOut = short(levelIndex);
                return slot;
            }
            if (hotSpot)
                ++slot;
        }
    }
    // A layer that is not a hot spot, or is out of range, reports one past the last ring and
    // kNone.
    if (levelOut)
        *levelOut = short(levels.size());
    return kNone;
}

// Subtracts each ring's layer count until the remainder falls inside a ring; negative or too-large
// numbers give null and kNone.
const Layer* SkinData::GetLayer(short layer, short* levelOut) const
{
    if (layer >= 0) {
        std::size_t rest = std::size_t(layer);
        for (std::size_t levelIndex = 0; levelIndex < levels.size(); ++levelIndex) {
            const MenuLevel& ring = *levels[levelIndex];
            if (rest < ring.layers.size()) {
                if (levelOut)
                    *levelOut = short(levelIndex);
                return ring.layers[rest];
            }
            rest -= ring.layers.size();
        }
    }
    if (levelOut)
        *levelOut = kNone;
    return nullptr;
}

short SkinData::FirstLayerIndex(short levelIndex) const
{
    std::size_t first = 0;
    // An index past the last ring sums every ring, giving the total layer count.
    for (short i = 0; i < levelIndex && std::size_t(i) < levels.size(); ++i)
        first += levels[std::size_t(i)]->layers.size();
    return short(first);
}

#pragma once
// A document's layout data: spreads, items, stories and text frames. Plain values, so a command
// sequence can keep a copy for undo; the bosses that serve them stay in the database.

#include "standin/pagelayout/layout.h"

#include <array>
#include <optional>
#include <map>
#include <vector>

namespace standin::pagelayout {

inline constexpr std::size_t kTextAttrCount = 8;
inline constexpr std::array<uint32, kTextAttrCount> kTextAttrClasses { kPointSizeAttr, kXGlyphScaleAttr,
    kTrackingAttr, kBaselineShiftAttr, kYGlyphScaleAttr, kLeadingAttr, kWordSpaceAttr, kSkewAttr };
using CharAttrs = std::array<PMReal, kTextAttrCount>;
inline constexpr CharAttrs kDefaultCharAttrs { 12, 1, 0, 0, 1, kAutoLeading, 1, 0 };
// -1 for a class that is not a text attribute.
int TextAttrIndex(uint32 attrClass);

struct SpreadData {
    PMRect inner;
    PMMatrix innerToPasteboard;
    std::vector<PMRect> pages;
    std::vector<UID> children;
};

struct ItemData : ItemSpec {
    UID parent = kInvalidUID;
    std::vector<UID> children;
    UID textContent = kInvalidUID;
    UID onPath = kInvalidUID; // text on a path: its main spline item
};

// The text content object of a text frame and its place in a thread.
struct TextContentData {
    UID frame = kInvalidUID;
    UID story = kInvalidUID;
    int32 capacity = 0;
};

struct StoryData {
    std::vector<CharAttrs> chars;
    int32 lineLength = 40;
    std::vector<UID> frames; // text content objects in thread order
};

struct LayoutData {
    std::map<UID, SpreadData> spreads;
    std::map<UID, ItemData> items;
    std::map<UID, TextContentData> contents;
    std::map<UID, StoryData> stories;
};

// Geometry of the model.
PMMatrix Multiply(const PMMatrix& outer, const PMMatrix& inner);
PMPoint Apply(const PMMatrix& m, const PMPoint& p);
PMMatrix Invert(const PMMatrix& m);
PMRect BoxOf(const PMRect& r, const PMMatrix& m);
PMRect Union(const PMRect& a, const PMRect& b);
PMMatrix ItemMatrix(const ItemData& item);
bool IsFrameKind(ItemKind kind);
// The item's path box on the pasteboard; with its stroke when `withStroke`. Groups: their children.
PMRect ItemBounds(const LayoutData& layout, UID uid, bool withStroke);
UID SpreadOf(const LayoutData& layout, UID uid);
// The first frame-list index and text range of a text content object.
int32 FrameIndex(const StoryData& story, UID content);
std::pair<int32, int32> FrameRange(const LayoutData& layout, const StoryData& story, UID content);

}

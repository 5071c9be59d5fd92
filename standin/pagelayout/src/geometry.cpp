// Matrices, boxes and the geometry and text layout rules of the model.
#include "layout_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace standin::pagelayout {

// Returns the position of attrClass in kTextAttrClasses, which is also its slot in a CharAttrs
// array, or -1 when the class is not listed.
int TextAttrIndex(uint32 attrClass)
{
    const auto it = std::find(kTextAttrClasses.begin(), kTextAttrClasses.end(), attrClass);
    return it == kTextAttrClasses.end() ? -1 : int(it - kTextAttrClasses.begin());
}

// Composes the two matrices so that applying the result to a point equals applying the second
// argument first and the first argument afterwards; with this layout x' = a·x + c·y + tx and y' =
// b·x + d·y + ty.
PMMatrix Multiply(const PMMatrix& o, const PMMatrix& i)
{
    return { o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b, o.a * i.c + o.c * i.d, o.b * i.c + o.d * i.d,
        o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty };
}

PMPoint Apply(const PMMatrix& m, const PMPoint& p) { return { m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty }; }

// Inverts the 2×2 part through its determinant, then negates that inverse applied to the
// translation; e.g. scale 2 with tx 10 gives a 0.5 scale, t = (5, 0), so tx becomes -5; a
// near-zero determinant returns a default-constructed matrix.
PMMatrix Invert(const PMMatrix& m)
{
    const PMReal det = m.a * m.d - m.b * m.c;
    if (std::abs(det) < 1e-12)
        return {};
    const PMMatrix r { m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0 };
    const PMPoint t = Apply(r, { m.tx, m.ty });
    return { r.a, r.b, r.c, r.d, -t.x, -t.y };
}

// Transforms all four corners and takes their axis-aligned hull, so a rotated rectangle gets a
// larger box; e.g. 0..10 by 0..20 under a 90° turn (a=0, b=1, c=-1, d=0) becomes left -20, top 0,
// right 0, bottom 10.
PMRect BoxOf(const PMRect& r, const PMMatrix& m)
{
    const PMPoint corners[] = { Apply(m, { r.left, r.top }), Apply(m, { r.right, r.top }),
        Apply(m, { r.left, r.bottom }), Apply(m, { r.right, r.bottom }) };
    PMRect box { corners[0].x, corners[0].y, corners[0].x, corners[0].y };
    for (const PMPoint& p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

PMRect Union(const PMRect& a, const PMRect& b)
{
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

// Angles are in degrees; the path is scaled first, then sheared by tan(shear) (45° gives x' = x +
// y), then rotated and moved by translation.
PMMatrix ItemMatrix(const ItemData& item)
{
    const PMReal r = item.rotation * std::numbers::pi / 180;
    const PMReal k = std::tan(item.shear * std::numbers::pi / 180);
    const PMMatrix scale { item.xScale, 0, 0, item.yScale, 0, 0 };
    const PMMatrix shear { 1, 0, k, 1, 0, 0 };
    const PMMatrix rotate { std::cos(r), std::sin(r), -std::sin(r), std::cos(r), item.translation.x,
        item.translation.y };
    return Multiply(rotate, Multiply(shear, scale));
}

// Every kind other than PlacedContent and TextOnPath counts, groups included.
bool IsFrameKind(ItemKind kind) { return kind != ItemKind::PlacedContent && kind != ItemKind::TextOnPath; }

// An unknown uid gives a default rectangle; a group unions its children recursively, passing
// withStroke down.
PMRect ItemBounds(const LayoutData& layout, UID uid, bool withStroke)
{
    const auto it = layout.items.find(uid);
    if (it == layout.items.end())
        return {};
    const ItemData& item = it->second;
    if (item.kind == ItemKind::Group) {
        std::optional<PMRect> box;
        for (UID child : item.children) {
            const PMRect b = ItemBounds(layout, child, withStroke);
            box = box ? Union(*box, b) : b;
        }
        // A group without children collapses to a zero-size box at its translation.
        return box.value_or(PMRect { item.translation.x, item.translation.y, item.translation.x, item.translation.y });
    }
    PMRect box = BoxOf(item.path, ItemMatrix(item));
    if (withStroke) {
        // Half the stroke goes outside on each side, so stroke 2 widens the box by 1 all round.
        const PMReal half = item.stroke / 2;
        box = { box.left - half, box.top - half, box.right + half, box.bottom + half };
    }
    return box;
}

// Climbs parent links until a UID that is a spread; a break in the chain, or more than 64 steps,
// yields kInvalidUID.
UID SpreadOf(const LayoutData& layout, UID uid)
{
    for (int depth = 0; depth < 64; ++depth) {
        if (layout.spreads.count(uid))
            return uid;
        const auto it = layout.items.find(uid);
        if (it == layout.items.end())
            return kInvalidUID;
        uid = it->second.parent;
    }
    return kInvalidUID;
}

int32 FrameIndex(const StoryData& story, UID content)
{
    const auto it = std::find(story.frames.begin(), story.frames.end(), content);
    return it == story.frames.end() ? -1 : int32(it - story.frames.begin());
}

// Frames fill in thread order, each taking at most its capacity of what is left; with 100
// characters and capacities 40, 40, 40 the third frame gets {80, 20} and a fourth would get {100,
// 0}.
std::pair<int32, int32> FrameRange(const LayoutData& layout, const StoryData& story, UID content)
{
    const int32 length = int32(story.chars.size());
    int32 start = 0;
    for (UID frame : story.frames) {
        const auto it = layout.contents.find(frame);
        // A frame absent from contents counts as capacity 0 and takes no characters.
        const int32 capacity = it == layout.contents.end() ? 0 : it->second.capacity;
        const int32 span = std::clamp(length - start, 0, capacity);
        if (frame == content)
            return { start, span };
        start += span;
    }
    // Content that is not in the story's frame list yields start -1.
    return { -1, 0 };
}

}

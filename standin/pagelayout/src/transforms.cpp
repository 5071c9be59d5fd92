/*
 * Builds the commands that move, scale, rotate, shear and restroke items or set a text attribute,
 * each holding kind, document id, argument text, a change to run on LayoutData and the items
 * involved. ForLeaves stores the selected UIDs and expands them to leaves only when the change
 * runs, so groups resolve against the layout of that moment. Reference-point changes convert the
 * point into item coordinates first and correct the translation afterwards.
 */
#include "transforms.h"

#include <cmath>
#include <numbers>

namespace standin::pagelayout {

namespace {

std::string Uids(const std::vector<UID>& items)
{
    std::string text;
    // Comma-joined: {3, 8} gives "3,8", and an empty list gives an empty string.
    for (UID uid : items)
        text.append(text.empty() ? "" : ",").append(std::to_string(uid));
    return text;
}

std::string Point(PMPoint p) { return Num(p.x) + "," + Num(p.y); }

PMReal Normalised(PMReal degrees)
{
    // fmod keeps the sign, so -90 becomes 270 and 725 becomes 5.
    PMReal r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360.0 : r;
}

// Changes one item and moves it so that `ref` stays where it was on the pasteboard.
template <class Change>
void KeepingPoint(ItemData& item, PMPoint ref, Change change)
{
    // Maps ref into the item's inner coordinates before the change and back after it; the
    // difference is added to translation so ref lands where it was.
    const PMPoint inner = Apply(Invert(ItemMatrix(item)), ref);
    change(item);
    const PMPoint moved = Apply(ItemMatrix(item), inner);
    item.translation.x += ref.x - moved.x;
    item.translation.y += ref.y - moved.y;
}

void ScaleItem(ItemData& item, PMPoint ref, PMReal fx, PMReal fy)
{
    // A frame's path is scaled about ref in inner coordinates and its scale fields stay as they
    // are: left 0, right 100, ref at 50 and fx 2 give -50 and 150.
    if (IsFrameKind(item.kind)) {
        const PMPoint q = Apply(Invert(ItemMatrix(item)), ref);
        item.path = { q.x + (item.path.left - q.x) * fx, q.y + (item.path.top - q.y) * fy,
            q.x + (item.path.right - q.x) * fx, q.y + (item.path.bottom - q.y) * fy };
        return;
    }
    // Other items multiply their scale, and KeepingPoint holds ref still.
    KeepingPoint(item, ref, [&](ItemData& i) {
        i.xScale *= fx;
        i.yScale *= fy;
    });
}

template <class Change>
CommandData ForLeaves(CommandKind kind, int32 doc, std::vector<UID> items, std::string arguments, Change change)
{
    // The change keeps its own copy of items and runs Leaves each time it executes; the UIDs are
    // also stored as the command's last field.
    return { kind, doc, Uids(items) + " " + arguments, [items, change](LayoutData& layout) {
                for (UID uid : Leaves(layout, items))
                    change(layout.items[uid]);
            }, items };
}

}

std::vector<UID> Leaves(const LayoutData& layout, const std::vector<UID>& items)
{
    std::vector<UID> leaves;
    for (UID uid : items) {
        const auto it = layout.items.find(uid);
        if (it == layout.items.end())
            continue;
        // Groups recurse through their children; a UID missing from the layout is skipped, and one
        // listed twice is kept twice.
        if (it->second.kind == ItemKind::Group) {
            const auto below = Leaves(layout, it->second.children);
            leaves.insert(leaves.end(), below.begin(), below.end());
        } else {
            leaves.push_back(uid);
        }
    }
    return leaves;
}

std::vector<UID> ItemsOf(const UIDList& list)
{
    std::vector<UID> items;
    for (int32 i = 0; i < list.Length(); ++i)
        items.push_back(list.At(i));
    return items;
}

int32 DocumentOf(const IDataBase* db)
{
    const DocumentData* doc = FindDocumentOfDataBase(db);
    // 0 when the database belongs to no document.
    return doc ? doc->id : 0;
}

CommandData MoveCommand(int32 doc, std::vector<UID> items, PMPoint delta)
{
    return ForLeaves(CommandKind::Move, doc, std::move(items), Point(delta), [delta](ItemData& item) {
        item.translation.x += delta.x;
        item.translation.y += delta.y;
    });
}

CommandData ScaleCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal fx, PMReal fy)
{
    return ForLeaves(CommandKind::Scale, doc, std::move(items), "by " + Num(fx) + "," + Num(fy) + " at " + Point(ref),
        [=](ItemData& item) { ScaleItem(item, ref, fx, fy); });
}

CommandData ScaleToCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal sx, PMReal sy)
{
    return ForLeaves(CommandKind::Scale, doc, std::move(items), "to " + Num(sx) + "," + Num(sy) + " at " + Point(ref),
        [=](ItemData& item) { ScaleItem(item, ref, sx / item.xScale, sy / item.yScale); });
}

CommandData RotateCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal angle)
{
    return ForLeaves(CommandKind::Rotate, doc, std::move(items), "to " + Num(angle) + " at " + Point(ref),
        [=](ItemData& item) {
            // The angle is absolute: only its difference from the current rotation turns the
            // translation about ref, so translation (10, 0) about (0, 0) by 90 degrees becomes
            // about (0, 10).
            const PMReal delta = angle - item.rotation;
            // The item turns around `ref`: its translation turns with it.
            const PMReal r = delta * std::numbers::pi / 180;
            const PMPoint t { item.translation.x - ref.x, item.translation.y - ref.y };
            item.translation = { ref.x + t.x * std::cos(r) - t.y * std::sin(r), ref.y + t.x * std::sin(r) + t.y * std::cos(r) };
            // The stored rotation is normalised into [0, 360).
            item.rotation = Normalised(angle);
        });
}

CommandData ShearCommand(int32 doc, std::vector<UID> items, PMPoint ref, PMReal angle)
{
    return ForLeaves(CommandKind::Shear, doc, std::move(items), "to " + Num(angle) + " at " + Point(ref),
        [=](ItemData& item) { KeepingPoint(item, ref, [angle](ItemData& i) { i.shear = angle; }); });
}

CommandData StrokeCommand(int32 doc, std::vector<UID> items, PMReal weight)
{
    return ForLeaves(CommandKind::StrokeWeight, doc, std::move(items), Num(weight),
        [weight](ItemData& item) { item.stroke = weight; });
}

CommandData TextAttributeCommand(int32 doc, std::vector<TextRange> ranges, uint32 attrClass, PMReal value)
{
    std::string arguments = Hex(attrClass) + " " + Num(value);
    // Each range appears as story:start-end after the class and value.
    for (const TextRange& range : ranges)
        arguments.append(" ").append(std::to_string(range.story)).append(":").append(std::to_string(range.start))
            .append("-").append(std::to_string(range.end));
    // The attribute index is looked up when the change runs; the item list is empty because only
    // stories change.
    return { CommandKind::TextAttribute, doc, arguments, [ranges = std::move(ranges), attrClass, value](LayoutData& layout) {
                const int index = TextAttrIndex(attrClass);
                for (const TextRange& range : ranges) {
                    auto& chars = layout.stories[range.story].chars;
                    // Clamped as GetRealNumberAttribute clamps its reading, so positions outside
                    // the story are skipped.
                    for (int32 i = std::max(range.start, 0); i < range.end && std::size_t(i) < chars.size(); ++i)
                        chars[std::size_t(i)][std::size_t(index)] = value;
                }
            }, {} };
}

ErrorCode Layout::Move(int32 doc, const std::vector<UID>& items, PMPoint delta)
{
    CommandData command = MoveCommand(doc, items, delta);
    return Process(command);
}

}

#include "standin/toolkit/drag.h"

#include <algorithm>
#include <set>
#include <vector>

struct OpaqueDragRef {
    struct Flavor {
        FlavorType type;
        FlavorFlags flags;
        std::vector<unsigned char> data;
    };
    struct Item {
        DragItemRef reference;
        std::vector<Flavor> flavors;
    };
    std::vector<Item> items;
};

namespace {

// Drags are checked against this set, so a stale or foreign pointer is refused, not followed.
std::set<DragRef>& LiveDrags()
{
    static std::set<DragRef> drags;
    return drags;
}

bool Live(DragRef drag) { return drag && LiveDrags().count(drag); }

OpaqueDragRef::Item* ItemOf(DragRef drag, DragItemRef reference)
{
    if (!Live(drag))
        return nullptr;
    for (auto& item : drag->items)
        if (item.reference == reference)
            return &item;
    return nullptr;
}

const OpaqueDragRef::Flavor* FlavorOf(DragRef drag, DragItemRef reference, FlavorType type)
{
    if (OpaqueDragRef::Item* item = ItemOf(drag, reference))
        for (auto& flavor : item->flavors)
            if (flavor.type == type)
                return &flavor;
    return nullptr;
}

}

OSErr NewDrag(DragRef* outDrag)
{
    if (!outDrag)
        return paramErr;
    *outDrag = new OpaqueDragRef;
    LiveDrags().insert(*outDrag);
    return noErr;
}

OSErr DisposeDrag(DragRef drag)
{
    if (!Live(drag))
        return badDragRefErr;
    LiveDrags().erase(drag);
    delete drag;
    return noErr;
}

OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size, FlavorFlags flags)
{
    if (!Live(drag))
        return badDragRefErr;
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    OpaqueDragRef::Item* target = nullptr;
    for (auto& existing : drag->items)
        if (existing.reference == item)
            target = &existing;
    if (!target)
        target = &drag->items.emplace_back(OpaqueDragRef::Item { item, {} });
    for (auto& flavor : target->flavors)
        if (flavor.type == type)
            return duplicateFlavorErr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    target->flavors.push_back({ type, flags, std::vector<unsigned char>(bytes, bytes + (data ? size : 0)) });
    return noErr;
}

OSErr CountDragItems(DragRef drag, UInt16* outCount)
{
    if (!Live(drag) || !outCount)
        return badDragRefErr;
    *outCount = UInt16(drag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* outItem)
{
    if (!Live(drag))
        return badDragRefErr;
    if (index < 1 || index > drag->items.size() || !outItem)
        return badDragItemErr;
    *outItem = drag->items[index - 1].reference;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef reference, UInt16* outCount)
{
    OpaqueDragRef::Item* item = ItemOf(drag, reference);
    if (!item || !outCount)
        return Live(drag) ? badDragItemErr : badDragRefErr;
    *outCount = UInt16(item->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef drag, DragItemRef reference, UInt16 index, FlavorType* outType)
{
    OpaqueDragRef::Item* item = ItemOf(drag, reference);
    if (!item)
        return Live(drag) ? badDragItemErr : badDragRefErr;
    if (index < 1 || index > item->flavors.size() || !outType)
        return badDragFlavorErr;
    *outType = item->flavors[index - 1].type;
    return noErr;
}

OSErr GetFlavorFlags(DragRef drag, DragItemRef reference, FlavorType type, FlavorFlags* outFlags)
{
    const OpaqueDragRef::Flavor* flavor = FlavorOf(drag, reference, type);
    if (!flavor || !outFlags)
        return badDragFlavorErr;
    *outFlags = flavor->flags;
    return noErr;
}

OSErr GetFlavorDataSize(DragRef drag, DragItemRef reference, FlavorType type, Size* outSize)
{
    const OpaqueDragRef::Flavor* flavor = FlavorOf(drag, reference, type);
    if (!flavor || !outSize)
        return badDragFlavorErr;
    *outSize = Size(flavor->data.size());
    return noErr;
}

OSErr GetFlavorData(DragRef drag, DragItemRef reference, FlavorType type, void* buffer, Size* ioSize, UInt32 offset)
{
    const OpaqueDragRef::Flavor* flavor = FlavorOf(drag, reference, type);
    if (!flavor || !ioSize || *ioSize < 0 || (*ioSize > 0 && !buffer))
        return badDragFlavorErr;
    const std::size_t available = offset < flavor->data.size() ? flavor->data.size() - offset : 0;
    const std::size_t count = std::min<std::size_t>(available, std::size_t(*ioSize));
    std::copy_n(flavor->data.begin() + (count ? offset : 0), count, static_cast<unsigned char*>(buffer));
    *ioSize = Size(count);
    return noErr;
}

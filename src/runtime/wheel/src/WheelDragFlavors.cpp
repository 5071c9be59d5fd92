/*
 * Reads what a drag carries through its first item. That covers its flavour types, whether this
 * process started it, and a pointer stored as raw bytes in a flavour. That pointer is how the
 * wheel finds its own DragWithinHandler again while the drag is under way.
 */
#include "WheelDragFlavors.h"

#include <cstring>

namespace wheel_drag {

DragRef DragOf(PPx::SysCarbonEvent& event)
{
    return event.GetParameter<DragRef>(kEventParamDragRef, typeDragRef);
}

DragItemRef FirstItem(DragRef drag)
{
    DragItemRef item = 0;
    // The error is ignored, leaving 0 for a drag with no item.
    GetDragItemReferenceNumber(drag, 1, &item);
    return item;
}

std::vector<FlavorType> FlavorsOf(DragRef drag, DragItemRef item)
{
    std::vector<FlavorType> types;
    UInt16 count = 0;
    if (CountDragItemFlavors(drag, item, &count) != noErr)
        return types;
    // Flavour indexes start at 1; flavours whose type cannot be read are skipped.
    for (UInt16 index = 1; index <= count; ++index) {
        FlavorType type = 0;
        if (GetFlavorType(drag, item, index, &type) == noErr)
            types.push_back(type);
    }
    return types;
}

bool FromThisProgram(DragRef drag)
{
    DragAttributes attributes = 0;
    return GetDragAttributes(drag, &attributes) == noErr && (attributes & kDragInsideSenderApplication);
}

const void* AddressIn(DragRef drag, DragItemRef item, FlavorType type)
{
    // An address means something only inside the program that put it there.
    if (!FromThisProgram(drag))
        return nullptr;
    Size size = 0;
    // The flavour must be exactly one pointer wide, and its bytes are copied out with memcpy.
    if (GetFlavorDataSize(drag, item, type, &size) != noErr || size != Size(sizeof(void*)))
        return nullptr;
    unsigned char bytes[sizeof(void*)] {};
    if (GetFlavorData(drag, item, type, bytes, &size, 0) != noErr || size != Size(sizeof bytes))
        return nullptr;
    const void* address = nullptr;
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

DragWithinHandler* WheelDragOf(DragRef drag)
{
    return static_cast<DragWithinHandler*>(const_cast<void*>(AddressIn(drag, FirstItem(drag), kDragHandlerFlavor)));
}

bool OptionHeld(DragRef drag)
{
    SInt16 modifiers = 0;
    GetDragModifiers(drag, &modifiers, nullptr, nullptr);
    // kOptionHeld is the option-key bit of the drag's modifiers.
    return (modifiers & kOptionHeld) != 0;
}

}

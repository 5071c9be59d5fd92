#pragma once
// The Drag Manager's drags: in-process objects holding items, each with its flavours. Item
// references are pointer-wide, since a list's rows name their drag items by address.

#include "standin/toolkit/types.h"

#include <cstdint>

using DragItemRef = std::uintptr_t;
using FlavorType = OSType;
using FlavorFlags = UInt32;

enum : FlavorFlags {
    flavorSenderOnly = 0x00000001,
    flavorNotSaved = 0x00000004,
    flavorDataPromised = 0x00000200,
};
enum : OSStatus {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
};

OSErr NewDrag(DragRef* outDrag);
OSErr DisposeDrag(DragRef drag);
// Adds the flavour to the item of that reference, making the item when it is new.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
    FlavorFlags flags);
OSErr CountDragItems(DragRef drag, UInt16* outCount);
// Items are numbered from 1; another index answers badDragItemErr and leaves the out-parameter.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* outItem);
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* outCount);
// Flavours of an item are numbered from 1, in the order they were added.
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* outType);
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* outFlags);
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* outSize);
// Copies at most *ioSize bytes from `offset`; *ioSize becomes the number copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, Size* ioSize, UInt32 offset);

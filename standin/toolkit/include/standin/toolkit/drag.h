#pragma once
// The Drag Manager's drags: in-process objects holding items, each with its flavours. Item
// references are pointer-wide, since a list's rows name their drag items by address.

#include "standin/graphics.h"
#include "standin/toolkit/mouse.h"
#include "standin/toolkit/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct AEDesc; // standin/ae.h
struct FSSpec; // standin/files.h

using DragItemRef = std::uintptr_t;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragActions = UInt32;
using DragAttributes = UInt32;
using DragBehaviors = OptionBits;
using DragImageFlags = OptionBits;
using StandardDropLocation = OSType;

// Asked for the data of a promised flavour once a receiver wants it; supplies it with
// SetDragItemFlavorData.
using DragSendDataProcPtr = OSErr (*)(FlavorType type, void* refCon, DragItemRef item, DragRef drag);
using DragSendDataUPP = DragSendDataProcPtr;
inline DragSendDataUPP NewDragSendDataUPP(DragSendDataProcPtr proc) { return proc; }
inline void DisposeDragSendDataUPP(DragSendDataUPP) {}

// The body of a 'phfs' flavour. On the drag it is 14 bytes, written field by field (the promised
// flavour at offset 10), not this struct's memory.
struct PromiseHFSFlavor {
    OSType fileType;
    OSType fileCreator;
    UInt16 fdFlags;
    FlavorType promisedFlavor;
};

// The press that starts a drag, as the classic event loop saw it.
struct EventRecord {
    UInt16 what = 0;
    UInt32 message = 0;
    UInt32 when = 0;
    Point where {}; // global
    UInt16 modifiers = 0;
};

enum : DragActions {
    kDragActionNothing = 0,
    kDragActionCopy = 1,
    kDragActionAlias = 1u << 1,
    kDragActionGeneric = 1u << 2,
    kDragActionPrivate = 1u << 3,
    kDragActionMove = 1u << 4,
    kDragActionDelete = 1u << 5,
    kDragActionAll = 0xFFFFFFFF,
};
enum : DragAttributes {
    kDragHasLeftSenderWindow = 1u << 0,
    kDragInsideSenderApplication = 1u << 1,
    kDragInsideSenderWindow = 1u << 2,
};
enum : DragBehaviors {
    kDragBehaviorNone = 0,
    kDragBehaviorZoomBackAnimation = 1u << 0,
};
enum : StandardDropLocation {
    kDragStandardDropLocationTrash = 'trsh',
    kDragStandardDropLocationUnknown = 'unkn',
};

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
    cantGetFlavorErr = -1854,
    dragNotAcceptedErr = -1857,
    userCanceledErr = -128,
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

// Replaces the data of a flavour already on the item (a promise being kept).
OSErr SetDragItemFlavorData(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
    UInt32 offset);
OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refCon);
// Where a receiver outside the program put the drop: a folder as typeFSRef, typeNull while none.
OSErr GetDropLocation(DragRef drag, AEDesc* outLocation);
OSErr SetDropLocation(DragRef drag, const AEDesc* location);

OSErr SetDragAllowableActions(DragRef drag, DragActions actions, Boolean isLocal);
OSErr ChangeDragBehaviors(DragRef drag, DragBehaviors set, DragBehaviors clear);
// The drag keeps its own reference to the image.
OSErr SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* offset, DragImageFlags flags);
// Where the drag stands against its sender: always inside the sender's program, inside or having left the
// window of the press. A drag from another program answers none of these.
OSErr GetDragAttributes(DragRef drag, DragAttributes* outAttributes);
// The pointer now (global); the pinned point is the same, nothing pins it.
OSErr GetDragMouse(DragRef drag, Point* outMouse, Point* outGlobalPinnedMouse);
OSErr GetDragModifiers(DragRef drag, SInt16* outModifiers, SInt16* outMouseDownModifiers, SInt16* outMouseUpModifiers);
OSErr SetStandardDropLocation(DragRef drag, StandardDropLocation location);
OSErr GetStandardDropLocation(DragRef drag, StandardDropLocation* outLocation);
// Follows the rest of the scripted mouse steps from the press, serving the loop (due timers, posted
// work) as each step arrives. The deepest view under each point whose
// drag tracking is on (and its window's) gets 'cntl' 18, then its superviews in turn until one sets
// 'cldg'; the accepting view gets 19 while the pointer stays over it and 20 when it leaves; on release
// over it 21, then 20. Released outside every window, over a desktop target (see below): the Trash
// sets the standard drop location 'trsh' and takes any drag; a folder takes a drag whose item carries
// 'hfs ' or a promised flavour, becomes its drop location and asks the send procedure for each promise
// ('phfs' names the flavour promised in its record). noErr when a view, the Trash or a folder took the
// drop, userCanceledErr otherwise.
OSErr TrackDrag(DragRef drag, const EventRecord* press, RgnHandle outline);

// Mouse events only; false for others (and for every event while a test refuses the conversion).
Boolean ConvertEventRefToEventRecord(EventRef event, EventRecord* outRecord);

namespace standin::toolkit {

// Tests: makes ConvertEventRefToEventRecord answer false for every event.
void RefuseEventRecordConversion(bool refuse);

// A drag as another program would send it: not inside the sender, and its items take no sender-only
// flavour and no flavour that carries an address ('item', 'CoRv', 'fntb', 'Dw/i').
OSErr NewDragFromAnotherProgram(DragRef* outDrag);

// Places on the desktop, outside every window, that take drags: the Trash and folders (global bounds).
enum class DesktopDropKind { trash, folder };
struct DesktopDropTarget {
    Rect bounds {};
    DesktopDropKind kind = DesktopDropKind::trash;
    std::string folder; // the folder's path
};
void AddDesktopDropTarget(const DesktopDropTarget& target);
void ClearDesktopDropTargets();

// One promise a folder asked of a drag's send procedure.
struct PromiseRequest {
    DragItemRef item = 0;
    FlavorType flavor = 0;
    std::string folder;
    OSErr result = noErr;
    bool askedSendProc = false;
    Size supplied = 0; // bytes the send procedure put on the flavour
};
std::vector<PromiseRequest> PromiseRequests();
void ClearPromiseRequests();

// The system's HFSFlavor record ('hfs '): file type, creator, Finder flags, then the file's FSSpec
// (volume 2, folder ID 4, name 64 bytes): 80 bytes, each field in this machine's byte order.
inline constexpr Size kHFSFlavorSize = 80;
std::vector<UInt8> HFSFlavorBytes(OSType fileType, OSType creator, UInt16 finderFlags, const FSSpec& file);
// False for a record of another size.
bool ReadHFSFlavor(const UInt8* bytes, Size size, FSSpec* outFile);

// What the sender recorded, for tests.
struct DragSettings {
    DragActions localActions = kDragActionAll;
    DragActions remoteActions = kDragActionAll;
    DragBehaviors behaviors = kDragBehaviorNone;
    CGImageRef image = nullptr; // owned by the drag
    HIPoint imageOffset {};
    DragImageFlags imageFlags = 0;
    bool tracked = false;
    Rect outline {}; // bounds of the last tracked outline (global)
};
// Null for a drag that is not live.
const DragSettings* SettingsOfDrag(DragRef drag);

}

/*
 * Implements drags as heap records that hold items with typed flavour byte buffers plus tracking
 * state, and checks every DragRef against a static set of live drags. A caller creates a drag with
 * NewDrag, fills it with AddDragItemFlavor, and runs it with TrackDrag. TrackDrag polls the mouse
 * and sends enter, within, leave and receive control events to the deepest drag-tracking view that
 * accepts. When the drag is released outside every window, registered desktop targets get a chance
 * to take it. A folder target keeps promised flavours by calling the drag's send procedure and
 * logs each request in a static list that the test-facing functions read and clear. The file also
 * converts mouse EventRefs to EventRecords and packs and reads the HFS flavour record.
 */
#include "standin/toolkit/drag.h"

#include "internal.h"

#include "standin/ae.h"
#include "standin/files.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

using standin::toolkit::detail::IsLiveControl;

// The drag record behind a DragRef; only NewDrag creates one and only DisposeDrag deletes one.
struct OpaqueDragRef {
    // A flavour's data is an owned byte copy; a promised flavour may hold no bytes until its send
    // procedure supplies them.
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
    standin::toolkit::DragSettings settings;
    // Set only by NewDragFromAnotherProgram. It blocks sender-only and address-carrying flavours
    // and makes GetDragAttributes report nothing.
    bool fromAnotherProgram = false;
    // The window under the initial press, found by TrackDrag.
    WindowRef senderWindow = nullptr;
    // Once set during tracking, it stays true for the rest of the drag.
    bool leftSenderWindow = false;
    bool insideSenderWindow = false;
    Point mouse {};
    UInt16 modifiers = 0;
    // The press modifiers are copied here when tracking starts; the release modifiers are filled
    // in only at mouse-up.
    UInt16 mouseDownModifiers = 0;
    UInt16 mouseUpModifiers = 0;
    StandardDropLocation dropLocation = kDragStandardDropLocationUnknown;
    DragSendDataUPP sendProc = nullptr;
    void* sendRefCon = nullptr;
    // An owned descriptor; typeNull means no drop folder has been set. It is replaced by
    // SetDropLocation and disposed of by the destructor.
    AEDesc dropFolder { typeNull, nullptr };

    // Releases the image that SetDragImageWithCGImage retained.
    ~OpaqueDragRef()
    {
        if (settings.image)
            CGImageRelease(settings.image);
        AEDisposeDesc(&dropFolder);
    }
};

namespace {

// Drags are checked against this set, so a stale or foreign pointer is refused, not followed.
std::set<DragRef>& LiveDrags()
{
    static std::set<DragRef> drags;
    return drags;
}

// A null or unregistered pointer fails here and is never dereferenced.
bool Live(DragRef drag) { return drag && LiveDrags().count(drag); }

// Returns the first item with that reference, or null when the drag is not live or has no such
// item.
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

// The new drag is registered immediately, so every other call accepts it until DisposeDrag.
OSErr NewDrag(DragRef* outDrag)
{
    if (!outDrag)
        return paramErr;
    *outDrag = new OpaqueDragRef;
    LiveDrags().insert(*outDrag);
    return noErr;
}

// Unregistering before deleting means any later use of the same pointer fails the live check.
OSErr DisposeDrag(DragRef drag)
{
    if (!Live(drag))
        return badDragRefErr;
    LiveDrags().erase(drag);
    delete drag;
    return noErr;
}

namespace {

// Flavours whose data is an address in the sender; they mean nothing from elsewhere.
bool CarriesAddress(FlavorType type) { return type == 'item' || type == 'CoRv' || type == 'fntb' || type == 'Dw/i'; }

}

OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size, FlavorFlags flags)
{
    if (!Live(drag))
        return badDragRefErr;
    // Size zero with null data is accepted and gives an empty flavour.
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    // Foreign drags refuse sender-only flags and the address-carrying types.
    if (drag->fromAnotherProgram && ((flags & flavorSenderOnly) || CarriesAddress(type)))
        return badDragFlavorErr;
    // An item is created by its first flavour, so items stay in the order their first flavour was
    // added.
    OpaqueDragRef::Item* target = nullptr;
    for (auto& existing : drag->items)
        if (existing.reference == item)
            target = &existing;
    if (!target)
        target = &drag->items.emplace_back(OpaqueDragRef::Item { item, {} });
    // A second flavour of the same type is refused, not merged; SetDragItemFlavorData is the way
    // to change existing bytes.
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
    // The index is 1-based; index 1 reads items[0].
    if (index < 1 || index > drag->items.size() || !outItem)
        return badDragItemErr;
    *outItem = drag->items[index - 1].reference;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef reference, UInt16* outCount)
{
    OpaqueDragRef::Item* item = ItemOf(drag, reference);
    // A live drag with an unknown item or a null outCount gives badDragItemErr; anything else
    // gives badDragRefErr.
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
    // The flavour index is 1-based, like the item index.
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
    // Partial reads are allowed. With 10 bytes, offset 4 and *ioSize 100, 6 bytes are copied and
    // *ioSize becomes 6. An offset at or past the end copies nothing and still returns noErr.
    const std::size_t available = offset < flavor->data.size() ? flavor->data.size() - offset : 0;
    const std::size_t count = std::min<std::size_t>(available, std::size_t(*ioSize));
    // The start is advanced by offset only when bytes are copied, so an offset past the end never
    // forms an iterator beyond the buffer.
    std::copy_n(flavor->data.begin() + (count ? offset : 0), count, static_cast<unsigned char*>(buffer));
    *ioSize = Size(count);
    return noErr;
}

OSErr SetDragItemFlavorData(DragRef drag, DragItemRef reference, FlavorType type, const void* data, Size size,
    UInt32 offset)
{
    if (!Live(drag))
        return badDragRefErr;
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    auto* flavor = const_cast<OpaqueDragRef::Flavor*>(FlavorOf(drag, reference, type));
    if (!flavor)
        return badDragFlavorErr;
    // The buffer grows with zero bytes to fit and never shrinks. Writing 3 bytes at offset 2 keeps
    // a 10-byte buffer at 10 bytes but turns an empty one into 5 bytes, the first two zero.
    if (flavor->data.size() < offset + std::size_t(size))
        flavor->data.resize(offset + std::size_t(size));
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::copy_n(bytes, std::size_t(size), flavor->data.begin() + offset);
    return noErr;
}

OSErr SetDragSendProc(DragRef drag, DragSendDataUPP proc, void* refCon)
{
    if (!Live(drag))
        return badDragRefErr;
    drag->sendProc = proc;
    drag->sendRefCon = refCon;
    return noErr;
}

OSErr GetDropLocation(DragRef drag, AEDesc* outLocation)
{
    if (!Live(drag) || !outLocation)
        return badDragRefErr;
    if (drag->dropFolder.descriptorType == typeNull) {
        *outLocation = AEDesc { typeNull, nullptr };
        return noErr;
    }
    // Asks AECoerceDesc for the stored descriptor in its own type, which yields a separate
    // descriptor for the caller.
    return AECoerceDesc(&drag->dropFolder, drag->dropFolder.descriptorType, outLocation);
}

OSErr SetDropLocation(DragRef drag, const AEDesc* location)
{
    if (!Live(drag) || !location)
        return badDragRefErr;
    // The old folder is disposed of first, so passing a typeNull descriptor clears it.
    AEDisposeDesc(&drag->dropFolder);
    if (location->descriptorType == typeNull)
        return noErr;
    return AECoerceDesc(location, location->descriptorType, &drag->dropFolder);
}

OSErr SetDragAllowableActions(DragRef drag, DragActions actions, Boolean isLocal)
{
    if (!Live(drag))
        return badDragRefErr;
    (isLocal ? drag->settings.localActions : drag->settings.remoteActions) = actions;
    return noErr;
}

OSErr ChangeDragBehaviors(DragRef drag, DragBehaviors set, DragBehaviors clear)
{
    if (!Live(drag))
        return badDragRefErr;
    // Set is applied before clear, so a bit named in both ends up cleared.
    drag->settings.behaviors = (drag->settings.behaviors | set) & ~clear;
    return noErr;
}

OSErr SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* offset, DragImageFlags flags)
{
    if (!Live(drag))
        return badDragRefErr;
    if (!image || !offset)
        return paramErr;
    // Retaining before releasing means setting the same image again cannot free it in between.
    CGImageRetain(image);
    if (drag->settings.image)
        CGImageRelease(drag->settings.image);
    drag->settings.image = image;
    drag->settings.imageOffset = *offset;
    drag->settings.imageFlags = flags;
    return noErr;
}

OSErr GetDragAttributes(DragRef drag, DragAttributes* outAttributes)
{
    if (!Live(drag) || !outAttributes)
        return badDragRefErr;
    *outAttributes = 0;
    if (drag->fromAnotherProgram)
        return noErr;
    *outAttributes = kDragInsideSenderApplication;
    if (drag->insideSenderWindow)
        *outAttributes |= kDragInsideSenderWindow;
    if (drag->leftSenderWindow)
        *outAttributes |= kDragHasLeftSenderWindow;
    return noErr;
}

OSErr GetDragMouse(DragRef drag, Point* outMouse, Point* outGlobalPinnedMouse)
{
    if (!Live(drag))
        return badDragRefErr;
    if (outMouse)
        *outMouse = drag->mouse;
    // Both outputs receive the same global point; no pinning is applied. A null output is skipped.
    if (outGlobalPinnedMouse)
        *outGlobalPinnedMouse = drag->mouse;
    return noErr;
}

OSErr GetDragModifiers(DragRef drag, SInt16* outModifiers, SInt16* outMouseDownModifiers, SInt16* outMouseUpModifiers)
{
    if (!Live(drag))
        return badDragRefErr;
    if (outModifiers)
        *outModifiers = SInt16(drag->modifiers);
    if (outMouseDownModifiers)
        *outMouseDownModifiers = SInt16(drag->mouseDownModifiers);
    if (outMouseUpModifiers)
        *outMouseUpModifiers = SInt16(drag->mouseUpModifiers);
    return noErr;
}

OSErr SetStandardDropLocation(DragRef drag, StandardDropLocation location)
{
    if (!Live(drag))
        return badDragRefErr;
    drag->dropLocation = location;
    return noErr;
}

OSErr GetStandardDropLocation(DragRef drag, StandardDropLocation* outLocation)
{
    if (!Live(drag) || !outLocation)
        return badDragRefErr;
    *outLocation = drag->dropLocation;
    return noErr;
}

namespace {

// Sends 'cntl' `kind` about the drag to the view; true when the view then says it would take the drop.
bool SendDragEvent(ControlRef view, EventKind kind, DragRef drag, OSStatus* outResult = nullptr)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamDragRef, typeDragRef, sizeof drag, &drag);
    const OSStatus result = SendEventToEventTarget(event, GetControlEventTarget(view));
    // Stays false when no handler sets the would-accept parameter.
    Boolean accepts = false;
    GetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, nullptr, sizeof accepts, nullptr, &accepts);
    ReleaseEvent(event);
    if (outResult)
        *outResult = result;
    return accepts;
}

// Both the view and its window must have drag tracking turned on.
bool TracksDrags(ControlRef view) { return IsLiveControl(view) && view->dragTracking && view->window && view->window->dragTracking; }

// The views under the point that track drags, deepest first.
std::vector<ControlRef> TrackingViewsAt(Point global, WindowRef* outWindow)
{
    std::vector<ControlRef> views;
    WindowRef window = nullptr;
    // Only a point in a window's content region yields views. Otherwise outWindow is left as it
    // was, so callers pass it in as null.
    if (FindWindow(global, &window) != inContent || !window || !window->root)
        return views;
    *outWindow = window;
    // Converts the point to window coordinates by subtracting the window origin.
    const HIPoint inWindow = CGPointMake(global.h - window->bounds.origin.x, global.v - window->bounds.origin.y);
    HIViewRef view = nullptr;
    HIViewGetSubviewHit(window->root, &inWindow, true, &view);
    // Walks from the hit subview up through its superviews, keeping those that track drags, so the
    // first element is the deepest.
    for (; IsLiveControl(view); view = HIViewGetSuperview(view))
        if (TracksDrags(view))
            views.push_back(view);
    return views;
}

std::vector<standin::toolkit::DesktopDropTarget>& DesktopTargets()
{
    static std::vector<standin::toolkit::DesktopDropTarget> targets;
    return targets;
}

std::vector<standin::toolkit::PromiseRequest>& Requests()
{
    static std::vector<standin::toolkit::PromiseRequest> requests;
    return requests;
}

const standin::toolkit::DesktopDropTarget* DesktopTargetAt(Point global)
{
    for (const auto& target : DesktopTargets())
        if (global.h >= target.bounds.left && global.h < target.bounds.right && global.v >= target.bounds.top
            && global.v < target.bounds.bottom)
            return &target;
    return nullptr;
}

// The flavour a folder asks for to keep the promise: a 'phfs' record names it, any other promised
// flavour is itself.
FlavorType PromisedFlavor(const OpaqueDragRef::Flavor& flavor)
{
    if (flavor.type != 'phfs')
        return flavor.type;
    // A 'phfs' record shorter than 14 bytes yields 0. Otherwise the four bytes at offset 10 are
    // read in native byte order.
    if (flavor.data.size() < 14)
        return 0;
    FlavorType promised = 0;
    std::memcpy(&promised, flavor.data.data() + 10, sizeof promised);
    return promised;
}

bool TakesFiles(DragRef drag)
{
    // A drag qualifies if any item has an 'hfs ' flavour or any flavour marked as promised.
    for (const auto& item : drag->items)
        for (const auto& flavor : item.flavors)
            if (flavor.type == 'hfs ' || (flavor.flags & flavorDataPromised))
                return true;
    return false;
}

// A folder keeps each promise by asking the sender's send procedure, with itself as drop location.
OSErr DropInFolder(DragRef drag, const std::string& folder)
{
    FSRef ref {};
    // A path that does not resolve, or a drag with no file content, counts as a refused drop.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr) != noErr || !TakesFiles(drag))
        return userCanceledErr;
    AEDesc location { typeNull, nullptr };
    AECreateDesc(typeFSRef, &ref, sizeof ref, &location);
    // The drop location is set before any send procedure runs, so those procedures can read it
    // with GetDropLocation.
    SetDropLocation(drag, &location);
    AEDisposeDesc(&location);
    struct Promise {
        DragItemRef item;
        FlavorType flavor;
    };
    // Promises are collected first because send procedures may add flavours to drag->items, which
    // would invalidate iterators into it.
    std::vector<Promise> promises;
    for (const auto& item : drag->items)
        for (const auto& flavor : item.flavors)
            if (flavor.flags & flavorDataPromised)
                promises.push_back({ item.reference, PromisedFlavor(flavor) });
    for (const Promise& promise : promises) {
        standin::toolkit::PromiseRequest request { promise.item, promise.flavor, folder, noErr, false, 0 };
        if (drag->sendProc) {
            request.askedSendProc = true;
            request.result = drag->sendProc(promise.flavor, drag->sendRefCon, promise.item, drag);
            // A send procedure may dispose of the drag, so the drag is checked again before it is
            // touched.
            if (!Live(drag))
                return badDragRefErr;
            // supplied records how many bytes the promised flavour holds after the send procedure
            // returned.
            if (const OpaqueDragRef::Flavor* kept = FlavorOf(drag, promise.item, promise.flavor))
                request.supplied = Size(kept->data.size());
        } else {
            // Without a send procedure, each promise is logged as cantGetFlavorErr. The loop goes
            // on, and the drop as a whole still returns noErr.
            request.result = cantGetFlavorErr;
        }
        Requests().push_back(request);
    }
    return noErr;
}

// Released outside every window: the Trash or a folder may take it.
OSErr DropOnDesktop(DragRef drag, Point where)
{
    const standin::toolkit::DesktopDropTarget* target = DesktopTargetAt(where);
    if (!target)
        return userCanceledErr;
    // A trash target only records the standard drop location; no promises are asked for.
    if (target->kind == standin::toolkit::DesktopDropKind::trash) {
        drag->dropLocation = kDragStandardDropLocationTrash;
        return noErr;
    }
    return DropInFolder(drag, target->folder);
}

}

OSErr TrackDrag(DragRef drag, const EventRecord* press, RgnHandle outline)
{
    if (!Live(drag))
        return badDragRefErr;
    if (!press)
        return paramErr;
    // Only the bounds of the outline region are kept; no outline leaves an empty rectangle.
    drag->settings.tracked = true;
    drag->settings.outline = Rect {};
    if (outline)
        GetRegionBounds(outline, &drag->settings.outline);
    drag->mouse = press->where;
    drag->modifiers = drag->mouseDownModifiers = press->modifiers;
    FindWindow(press->where, &drag->senderWindow);
    drag->insideSenderWindow = drag->senderWindow != nullptr;

    ControlRef accepting = nullptr;
    ControlRef deepest = nullptr;
    // Sends leave to the current acceptor if it still exists, and always clears it.
    auto leave = [&] {
        if (IsLiveControl(accepting))
            SendDragEvent(accepting, kEventControlDragLeave, drag);
        accepting = nullptr;
    };
    for (;;) {
        Point where {};
        UInt32 modifiers = 0;
        MouseTrackingResult result = 0;
        // Each pass takes one mouse sample; a timeout of -1.0 is passed.
        TrackMouseLocationWithOptions(nullptr, 0, -1.0, &where, &modifiers, &result);
        // The drag loop serves the loop meanwhile: timers that became due while the pointer rested fire.
        standin::events::RunUntilIdle();
        // A handler may dispose of the drag, so it is checked again before the drag is touched.
        if (!Live(drag))
            return badDragRefErr; // a handler disposed of it
        drag->mouse = where;
        drag->modifiers = UInt16(modifiers);
        if (result == kMouseTrackingUserCancelled) {
            leave();
            return userCanceledErr;
        }
        WindowRef window = nullptr;
        const std::vector<ControlRef> views = TrackingViewsAt(where, &window);
        // A pointer outside any window counts as outside the sender window.
        drag->insideSenderWindow = window && window == drag->senderWindow;
        if (!drag->insideSenderWindow)
            drag->leftSenderWindow = true;
        // A destroyed acceptor is dropped without a leave event.
        if (accepting && !IsLiveControl(accepting))
            accepting = nullptr;
        const ControlRef under = views.empty() ? nullptr : views.front();
        const ControlRef before = accepting;
        // Enter is offered only when the deepest view changes, to views deeper than the current
        // acceptor. With views [A, B, C] and C accepting, A is asked first, then B, and C stays
        // the acceptor if neither takes it. If the acceptor is no longer under the pointer, it
        // gets leave first.
        if (under != deepest) {
            deepest = under;
            const auto kept = std::find(views.begin(), views.end(), accepting);
            if (kept == views.end())
                leave();
            for (auto it = views.begin(); it != kept; ++it)
                if (IsLiveControl(*it) && SendDragEvent(*it, kEventControlDragEnter, drag)) {
                    leave();
                    accepting = *it;
                    break;
                }
        }
        // The step that made a view the acceptor sends it no within event, and neither does the
        // release step.
        if (accepting && accepting == before && result != kMouseTrackingMouseUp)
            SendDragEvent(accepting, kEventControlDragWithin, drag);
        if (result == kMouseTrackingMouseUp) {
            drag->mouseUpModifiers = UInt16(modifiers);
            // A release with no acceptor inside a window is a cancel; outside every window,
            // desktop targets are tried.
            if (!IsLiveControl(accepting))
                return window ? OSErr(userCanceledErr) : DropOnDesktop(drag, where);
            OSStatus received = eventNotHandledErr;
            SendDragEvent(accepting, kEventControlDragReceive, drag, &received);
            leave();
            // Only a receive handler returning noErr counts as a drop. Leave is sent after receive
            // in either case.
            return received == noErr ? OSErr(noErr) : OSErr(userCanceledErr);
        }
    }
}

namespace {

bool g_refuseConversion = false;

}

Boolean ConvertEventRefToEventRecord(EventRef event, EventRecord* outRecord)
{
    // While refusal is switched on through RefuseEventRecordConversion, every event fails
    // conversion.
    if (g_refuseConversion || !event || !outRecord || GetEventClass(event) != kEventClassMouse)
        return false;
    const EventKind kind = GetEventKind(event);
    if (kind != kEventMouseDown && kind != kEventMouseUp && kind != kEventMouseMoved && kind != kEventMouseDragged)
        return false;
    HIPoint where {};
    GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    *outRecord = EventRecord {};
    // Down and up map to codes 1 and 2; moves and drags map to 0.
    outRecord->what = kind == kEventMouseDown ? 1 : kind == kEventMouseUp ? 2 : 0;
    outRecord->when = TickCount();
    // The point's v comes from y and h from x, truncated to SInt16.
    outRecord->where = Point { SInt16(where.y), SInt16(where.x) };
    outRecord->modifiers = UInt16(modifiers);
    return true;
}

namespace standin::toolkit {

void RefuseEventRecordConversion(bool refuse) { g_refuseConversion = refuse; }

OSErr NewDragFromAnotherProgram(DragRef* outDrag)
{
    const OSErr made = NewDrag(outDrag);
    // The drag is flagged foreign only when it was created.
    if (made == noErr)
        (*outDrag)->fromAnotherProgram = true;
    return made;
}

// The pointer is into the live drag and must not be used after DisposeDrag.
const DragSettings* SettingsOfDrag(DragRef drag) { return Live(drag) ? &drag->settings : nullptr; }

namespace {

// Appends the value's raw bytes in native order, with no padding between fields.
template <typename T>
void PutField(std::vector<UInt8>& bytes, const T& value)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T>
void TakeField(const UInt8*& bytes, T& value)
{
    std::memcpy(&value, bytes, sizeof value);
    bytes += sizeof value;
}

}

// The record is type, creator and finder flags, then the FSSpec's volume, parent and name, packed
// back to back.
std::vector<UInt8> HFSFlavorBytes(OSType fileType, OSType creator, UInt16 finderFlags, const FSSpec& file)
{
    std::vector<UInt8> bytes;
    PutField(bytes, fileType);
    PutField(bytes, creator);
    PutField(bytes, finderFlags);
    PutField(bytes, file.vRefNum);
    PutField(bytes, file.parID);
    PutField(bytes, file.name);
    return bytes;
}

bool ReadHFSFlavor(const UInt8* bytes, Size size, FSSpec* outFile)
{
    // Only a record of exactly kHFSFlavorSize bytes is read.
    if (!bytes || size != kHFSFlavorSize || !outFile)
        return false;
    // Skips the 4-byte type, 4-byte creator and 2-byte flags, which are not returned.
    bytes += 10; // type, creator, flags
    TakeField(bytes, outFile->vRefNum);
    TakeField(bytes, outFile->parID);
    TakeField(bytes, outFile->name);
    return true;
}

void AddDesktopDropTarget(const DesktopDropTarget& target) { DesktopTargets().push_back(target); }
void ClearDesktopDropTargets() { DesktopTargets().clear(); }
// Returns a copy of the log.
std::vector<PromiseRequest> PromiseRequests() { return Requests(); }
void ClearPromiseRequests() { Requests().clear(); }

}

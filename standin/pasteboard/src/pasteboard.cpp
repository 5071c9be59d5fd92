/*
 * Keeps one process-wide clipboard of items and flavours behind Pasteboard Manager calls, with
 * references as CF objects of a registered type. Any valid reference may read; PasteboardClear
 * makes its caller the owner, and only the owner may put flavours. FillClipboard and
 * ResetClipboard replace the contents from outside and leave no owner, so a reference must Clear
 * again before it can put.
 */
#include "standin/pasteboard.h"

#include "standin/cf/object.h"

#include <algorithm>

namespace {

CFTypeID PasteboardTypeID()
{
    // Registered once, on first use.
    static const CFTypeID type = standin::cf::RegisterType("Pasteboard");
    return type;
}

}

struct OpaquePasteboardRef : standin::cf::Object {
    OpaquePasteboardRef() : Object(PasteboardTypeID()) { }
};

namespace {

using standin::pasteboard::Flavor;
using standin::pasteboard::Item;

struct Clipboard {
    std::vector<Item> items;
    // Compared by address only; the clipboard does not retain it.
    const OpaquePasteboardRef* owner = nullptr;
    // Anything but noErr makes PasteboardCopyItemFlavorData fail with this value.
    OSStatus failCopies = noErr;
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

bool Valid(PasteboardRef pasteboard)
{
    // Accepts only references Cast finds to be of the pasteboard type.
    return standin::cf::Cast<OpaquePasteboardRef>(pasteboard, PasteboardTypeID()) != nullptr;
}

Item* FindItem(PasteboardItemID id)
{
    for (Item& item : TheClipboard().items)
        if (item.id == id)
            return &item;
    return nullptr;
}

const Flavor* FindFlavor(PasteboardItemID id, CFStringRef type, OSStatus* error)
{
    const Item* item = FindItem(id);
    if (!item) {
        *error = badPasteboardItemErr;
        return nullptr;
    }
    // A null flavour type becomes an empty name, which matches only a flavour with an empty type.
    const std::string name = type ? standin::cf::ToUtf8(type) : std::string();
    for (const Flavor& flavor : item->flavors)
        if (flavor.type == name)
            return &flavor;
    *error = badPasteboardFlavorErr;
    return nullptr;
}

// A null owner means no reference of this process owns the clipboard.
void Changed(const OpaquePasteboardRef* owner) { TheClipboard().owner = owner; }

}

OSStatus PasteboardCreate(CFStringRef name, PasteboardRef* outPasteboard)
{
    if (!outPasteboard)
        return paramErr;
    *outPasteboard = nullptr;
    // The output is already null here, so a rejected name leaves it null.
    if (!name || standin::cf::ToUtf8(name) != "com.apple.pasteboard.clipboard")
        return paramErr;
    // Makes sure the shared clipboard exists before the first reference does.
    TheClipboard();
    *outPasteboard = new OpaquePasteboardRef; // counted: freed by its last CFRelease
    return noErr;
}

PasteboardSyncFlags PasteboardSynchronize(PasteboardRef pasteboard)
{
    if (!Valid(pasteboard))
        return 0;
    // Only kPasteboardClientIsOwner is ever reported; kPasteboardModified is never set.
    return TheClipboard().owner == pasteboard ? PasteboardSyncFlags(kPasteboardClientIsOwner) : 0;
}

OSStatus PasteboardClear(PasteboardRef pasteboard)
{
    if (!Valid(pasteboard))
        return paramErr;
    // Clearing empties the items every reference sees and takes ownership.
    TheClipboard().items.clear();
    Changed(pasteboard);
    return noErr;
}

OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, ItemCount* outCount)
{
    if (!Valid(pasteboard) || !outCount)
        return paramErr;
    *outCount = TheClipboard().items.size();
    return noErr;
}

OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, CFIndex index, PasteboardItemID* outItem)
{
    if (!Valid(pasteboard) || !outItem)
        return paramErr;
    // Indexes run from 1 to the count: 0 or count + 1 gives badPasteboardIndexErr.
    if (index < 1 || std::size_t(index) > TheClipboard().items.size())
        return badPasteboardIndexErr;
    *outItem = TheClipboard().items[std::size_t(index) - 1].id;
    return noErr;
}

OSStatus PasteboardCopyItemFlavors(PasteboardRef pasteboard, PasteboardItemID item, CFArrayRef* outFlavorTypes)
{
    if (!Valid(pasteboard) || !outFlavorTypes)
        return paramErr;
    const Item* found = FindItem(item);
    if (!found)
        return badPasteboardItemErr;
    // The array retains each string, so the local reference is released at once; the caller owns
    // the returned array.
    CFMutableArrayRef types = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const Flavor& flavor : found->flavors) {
        CFStringRef type = CFStringCreateWithCString(nullptr, flavor.type.c_str(), kCFStringEncodingUTF8);
        CFArrayAppendValue(types, type);
        CFRelease(type);
    }
    *outFlavorTypes = types;
    return noErr;
}

OSStatus PasteboardGetItemFlavorFlags(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
    PasteboardFlavorFlags* outFlags)
{
    if (!Valid(pasteboard) || !outFlags)
        return paramErr;
    OSStatus error = noErr;
    const Flavor* flavor = FindFlavor(item, flavorType, &error);
    if (!flavor)
        return error;
    *outFlags = flavor->flags;
    return noErr;
}

OSStatus PasteboardCopyItemFlavorData(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
    CFDataRef* outData)
{
    if (!Valid(pasteboard) || !outData)
        return paramErr;
    *outData = nullptr;
    // The forced error comes before the lookup, so it is answered even for an unknown item or
    // flavour.
    if (TheClipboard().failCopies != noErr)
        return TheClipboard().failCopies;
    OSStatus error = noErr;
    const Flavor* flavor = FindFlavor(item, flavorType, &error);
    if (!flavor)
        return error;
    *outData = CFDataCreate(nullptr, flavor->data.data(), CFIndex(flavor->data.size()));
    return noErr;
}

OSStatus PasteboardPutItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
    CFDataRef data, PasteboardFlavorFlags flags)
{
    if (!Valid(pasteboard) || !flavorType)
        return paramErr;
    // Ownership is checked before any item is made, so a refused put leaves the clipboard
    // unchanged.
    if (TheClipboard().owner != pasteboard)
        return notPasteboardOwnerErr;
    Item* found = FindItem(item);
    if (!found) {
        // An unknown identifier starts a new item at the end, and found points to it.
        TheClipboard().items.push_back({item, {}});
        found = &TheClipboard().items.back();
    }
    const std::string type = standin::cf::ToUtf8(flavorType);
    for (const Flavor& flavor : found->flavors)
        if (flavor.type == type)
            return duplicatePasteboardFlavorErr;
    Flavor flavor {type, {}, flags};
    // Null data gives a flavour with no bytes.
    if (data)
        flavor.data.assign(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
    found->flavors.push_back(std::move(flavor));
    Changed(pasteboard);
    return noErr;
}

namespace standin::pasteboard {

std::vector<Item> ClipboardItems() { return TheClipboard().items; }

void FillClipboard(const std::vector<Flavor>& flavors)
{
    // All items are replaced by a single one with identifier 1.
    TheClipboard().items = {Item {reinterpret_cast<PasteboardItemID>(std::uintptr_t(1)), flavors}};
    Changed(nullptr);
}

void FillClipboardWithText(const std::string& text)
{
    FillClipboard({{"com.apple.traditional-mac-plain-text", std::vector<UInt8>(text.begin(), text.end()), 0}});
}

void ResetClipboard()
{
    TheClipboard().items.clear();
    // Also lifts any forced copy error.
    TheClipboard().failCopies = noErr;
    Changed(nullptr);
}

void FailFlavorDataCopies(OSStatus error) { TheClipboard().failCopies = error; }

}

#pragma once
// The Pasteboard Manager on the one clipboard of the process ("com.apple.pasteboard.clipboard"),
// and the uniform type conformance the readers ask. Main thread only.

#include "standin/cf.h"

#include <string>
#include <vector>

struct OpaquePasteboardRef;
using PasteboardRef = OpaquePasteboardRef*;
using PasteboardItemID = void*;
using PasteboardFlavorFlags = UInt32;
using PasteboardSyncFlags = UInt32;
using ItemCount = unsigned long;

enum : PasteboardFlavorFlags {
    kPasteboardFlavorNoFlags = 0,
    kPasteboardFlavorSenderOnly = 1 << 0,
    kPasteboardFlavorSenderTranslated = 1 << 1,
    kPasteboardFlavorNotSaved = 1 << 2,
    kPasteboardFlavorRequestOnly = 1 << 3,
    kPasteboardFlavorSystemTranslated = 1 << 8,
    kPasteboardFlavorPromised = 1 << 9,
};

enum : PasteboardSyncFlags {
    kPasteboardModified = 1 << 0,
    kPasteboardClientIsOwner = 1 << 1,
};

enum : OSStatus {
    badPasteboardSyncErr = -25130,
    badPasteboardIndexErr = -25131,
    badPasteboardItemErr = -25132,
    badPasteboardFlavorErr = -25133,
    duplicatePasteboardFlavorErr = -25134,
    notPasteboardOwnerErr = -25135,
};

#define kPasteboardClipboard CFSTR("com.apple.pasteboard.clipboard")

// Only the clipboard exists here: another name answers paramErr. The reference is a CF object.
OSStatus PasteboardCreate(CFStringRef name, PasteboardRef* outPasteboard);
PasteboardSyncFlags PasteboardSynchronize(PasteboardRef pasteboard);
// Makes this reference the owner; only the owner puts flavours.
OSStatus PasteboardClear(PasteboardRef pasteboard);
OSStatus PasteboardGetItemCount(PasteboardRef pasteboard, ItemCount* outCount);
// 1-based index.
OSStatus PasteboardGetItemIdentifier(PasteboardRef pasteboard, CFIndex index, PasteboardItemID* outItem);
OSStatus PasteboardCopyItemFlavors(PasteboardRef pasteboard, PasteboardItemID item, CFArrayRef* outFlavorTypes);
OSStatus PasteboardGetItemFlavorFlags(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
    PasteboardFlavorFlags* outFlags);
OSStatus PasteboardCopyItemFlavorData(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
    CFDataRef* outData);
// A new item is made for an identifier not yet on the clipboard; a flavour it already has answers
// duplicatePasteboardFlavorErr.
OSStatus PasteboardPutItemFlavor(PasteboardRef pasteboard, PasteboardItemID item, CFStringRef flavorType,
    CFDataRef data, PasteboardFlavorFlags flags);

// Equal types conform; otherwise along the few declared parents ("com.apple.traditional-mac-plain-text"
// and "public.utf8-plain-text" are "public.plain-text", which is "public.text"; "public.png" and
// "public.tiff" are "public.image"; all of them are "public.data").
Boolean UTTypeConformsTo(CFStringRef type, CFStringRef conformsTo);

namespace standin::pasteboard {

struct Flavor {
    std::string type;
    std::vector<UInt8> data;
    PasteboardFlavorFlags flags = 0;
};
struct Item {
    PasteboardItemID id;
    std::vector<Flavor> flavors;
};

// What the clipboard holds, in item order.
std::vector<Item> ClipboardItems();
// Another application copies: the clipboard then holds one item with these flavours, and no
// reference of this process owns it.
void FillClipboard(const std::vector<Flavor>& flavors);
void FillClipboardWithText(const std::string& text);
// Empty, unowned.
void ResetClipboard();
// Every PasteboardCopyItemFlavorData answers `error` until called again with noErr.
void FailFlavorDataCopies(OSStatus error);

}

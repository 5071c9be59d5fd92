/*
 * Tests the Pasteboard and uniform type calls. Only the general clipboard can be opened, and
 * writing to it needs ownership, which clearing gives. Flavours read back with their data and
 * flags, and bad indexes, items and flavours each return their own error. The fixture resets the
 * shared clipboard when it is built and when it is destroyed, and releases any clipboard reference
 * a test obtained.
 */
#include "standin/pasteboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Item ids are opaque pointers. Casting a small number gives an id that can be compared when it is
// read back.
PasteboardItemID Item(std::uintptr_t id) { return reinterpret_cast<PasteboardItemID>(id); }

CFDataRef Data(const std::string& text)
{
    // The caller owns the returned CFData and must release it.
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

class PasteboardTest : public ::testing::Test {
protected:
    PasteboardTest() { standin::pasteboard::ResetClipboard(); }
    ~PasteboardTest() override
    {
        if (clipboard)
            CFRelease(clipboard);
        standin::pasteboard::ResetClipboard();
    }
    PasteboardRef clipboard = nullptr;
};

TEST_F(PasteboardTest, OnlyTheClipboardExists)
{
    PasteboardRef other = nullptr;
    // Any named pasteboard other than the clipboard fails with paramErr and leaves the out pointer
    // null.
    EXPECT_EQ(PasteboardCreate(CFSTR("com.apple.pasteboard.find"), &other), paramErr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(PasteboardCreate(kPasteboardClipboard, &clipboard), noErr);
}

TEST_F(PasteboardTest, TheOwnerPutsFlavoursThatReadBackWithTheirFlags)
{
    ASSERT_EQ(PasteboardCreate(kPasteboardClipboard, &clipboard), noErr);
    CFDataRef text = Data("35");
    // Not owned until cleared: another application's clipboard.
    standin::pasteboard::FillClipboardWithText("theirs");
    EXPECT_EQ(PasteboardPutItemFlavor(clipboard, Item(7), CFSTR("public.utf8-plain-text"), text, 0), notPasteboardOwnerErr);
    // Synchronize reports no flags while the clipboard belongs to someone else. After Clear it
    // reports kPasteboardClientIsOwner.
    EXPECT_EQ(PasteboardSynchronize(clipboard), 0u);
    ASSERT_EQ(PasteboardClear(clipboard), noErr);
    EXPECT_EQ(PasteboardSynchronize(clipboard), PasteboardSyncFlags(kPasteboardClientIsOwner));
    EXPECT_EQ(PasteboardPutItemFlavor(clipboard, Item(7), CFSTR("com.apple.traditional-mac-plain-text"), text,
                  kPasteboardFlavorSenderOnly), noErr);
    // Putting the same flavour on the same item a second time is a duplicate error, whatever the
    // flags.
    EXPECT_EQ(PasteboardPutItemFlavor(clipboard, Item(7), CFSTR("com.apple.traditional-mac-plain-text"), text, 0),
        duplicatePasteboardFlavorErr);
    CFRelease(text);

    ItemCount count = 0;
    ASSERT_EQ(PasteboardGetItemCount(clipboard, &count), noErr);
    ASSERT_EQ(count, 1u);
    PasteboardItemID item = nullptr;
    // Item indexes start at 1. With one item, index 2 is out of range and index 1 gives item 7.
    EXPECT_EQ(PasteboardGetItemIdentifier(clipboard, 2, &item), badPasteboardIndexErr);
    ASSERT_EQ(PasteboardGetItemIdentifier(clipboard, 1, &item), noErr);
    EXPECT_EQ(item, Item(7));
    CFArrayRef types = nullptr;
    ASSERT_EQ(PasteboardCopyItemFlavors(clipboard, item, &types), noErr);
    ASSERT_EQ(CFArrayGetCount(types), 1);
    auto type = static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, 0));
    PasteboardFlavorFlags flags = 0;
    EXPECT_EQ(PasteboardGetItemFlavorFlags(clipboard, item, type, &flags), noErr);
    EXPECT_EQ(flags, PasteboardFlavorFlags(kPasteboardFlavorSenderOnly));
    CFDataRef data = nullptr;
    ASSERT_EQ(PasteboardCopyItemFlavorData(clipboard, item, type, &data), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data)), "35");
    CFRelease(data);
    CFRelease(types);
    // An unknown flavour on a known item and an unknown item return different errors.
    EXPECT_EQ(PasteboardCopyItemFlavorData(clipboard, item, CFSTR("public.png"), &data), badPasteboardFlavorErr);
    EXPECT_EQ(PasteboardCopyItemFlavorData(clipboard, Item(8), CFSTR("public.png"), &data), badPasteboardItemErr);
    // From here on, data copies fail with the given code, even for a flavour that exists.
    standin::pasteboard::FailFlavorDataCopies(badPasteboardSyncErr);
    EXPECT_EQ(PasteboardCopyItemFlavorData(clipboard, item, CFSTR("com.apple.traditional-mac-plain-text"), &data),
        badPasteboardSyncErr);
}

TEST(UniformTypes, ConformanceFollowsTheDeclaredParents)
{
    struct Case {
        const char* type;
        const char* conformsTo;
        bool expected;
    };
    // Conformance follows declared parents through several steps: traditional text conforms to
    // plain text and on to data. The reverse does not hold, and an undeclared type conforms to
    // nothing, not even public.data.
    const Case cases[] {
        {"com.apple.traditional-mac-plain-text", "com.apple.traditional-mac-plain-text", true},
        {"com.apple.traditional-mac-plain-text", "public.plain-text", true},
        {"com.apple.traditional-mac-plain-text", "public.data", true},
        {"public.utf8-plain-text", "com.apple.traditional-mac-plain-text", false},
        {"public.plain-text", "com.apple.traditional-mac-plain-text", false},
        {"public.png", "public.image", true},
        {"public.png", "public.plain-text", false},
        {"com.example.unknown", "public.data", false},
    };
    for (const Case& c : cases) {
        CFStringRef type = CFStringCreateWithCString(nullptr, c.type, kCFStringEncodingUTF8);
        CFStringRef parent = CFStringCreateWithCString(nullptr, c.conformsTo, kCFStringEncodingUTF8);
        EXPECT_EQ(bool(UTTypeConformsTo(type, parent)), c.expected) << c.type << " " << c.conformsTo;
        CFRelease(type);
        CFRelease(parent);
    }
    // A null type conforms to nothing.
    EXPECT_FALSE(UTTypeConformsTo(nullptr, CFSTR("public.data")));
}

}

/*
 * Checks the typed CF holders from CFUtils, the string search helpers and RefCountUtils::Reference
 * for menus and icons. A holder takes over the reference it is given and releases it when it goes
 * away, including when the reference is of the wrong type and the holder stays null. The search
 * helpers are given option bits and an optional range for the match. Retain counts are read before
 * and after each holder's scope to see exactly one release.
 */
#include "CFStringUtils.h"
#include "CFUtils.h"

#include <standin/icons.h>
#include <standin/toolkit.h>

#include <gtest/gtest.h>

TEST(CFHolders, ReleaseWhatTheyHoldAndRejectOtherTypes)
{
    // A new array has one reference; the extra retain makes two, so the test can watch each
    // release.
    CFArrayRef array = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    CFRetain(array); // a second hold, to watch the holder's release
    {
        // A CFString holder rejects an array and stays null, yet it still releases the reference
        // it was handed, which brings the count to 1.
        CFUtils::CFString wrong(array);
        EXPECT_TRUE(wrong == nullptr);
        EXPECT_EQ(CFGetRetainCount(array), 1);
    }
    {
        // The CFArray holder accepts the same reference and adopts the remaining hold.
        CFUtils::CFArray right(array);
        EXPECT_TRUE(right == array);
        EXPECT_TRUE(right.ValidateCFType(right.AsConstRef()));
    }
    // The right holder released the caller's reference when it went away.

    CFUtils::CFURL none(nullptr);
    // A null holder is null, and null passes the type check.
    EXPECT_TRUE(none == nullptr);
    EXPECT_TRUE(none.ValidateCFType(CFURLRef(nullptr)));

    CFURLRef url = standin::cf::CreateFileURL("/tmp/x", false);
    CFUtils::CFURL held(url);
    // Assigning the reference the holder already has does not release it, so the count stays 1.
    held = url; // the same reference: kept, still valid
    EXPECT_EQ(CFGetRetainCount(url), 1);
    EXPECT_EQ(standin::cf::PosixPath(held.AsConstRef()), "/tmp/x");

    CFUtils::CFString text(CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8));
    // Assigning a new string replaces the held one.
    text = CFStringCreateWithCString(nullptr, "def", kCFStringEncodingUTF8);
    EXPECT_EQ(standin::cf::ToUtf8(text.AsRef()), "def");
    // Assigning a value of another type through an untyped pointer leaves null.
    text = static_cast<const void*>(CFURLCreateCopyDeletingLastPathComponent(nullptr, url));
    EXPECT_TRUE(text == nullptr);
}

TEST(CFHolders, StringContainsSearchesWithOptions)
{
    CFRange found{};
    // With option bits 0x31 the match ignores case; "/Apps/" is 6 characters long, so the match
    // starts at location 6.
    EXPECT_TRUE(CFUtils::CFStringContains(CFSTR("/Apps/TRELVO orbimenu Helper.app"), CFSTR("trelvo orbimenu helper"),
        0x31, &found));
    EXPECT_EQ(found.location, 6);
    // With no options "B" does not match "b".
    EXPECT_FALSE(CFUtils::CFStringContains(CFSTR("abc"), CFSTR("B"), 0, nullptr));
    // A null string or a null search text gives false.
    EXPECT_FALSE(CFUtils::CFStringContains(nullptr, CFSTR("a"), 0, &found));
    EXPECT_FALSE(CFUtils::CFStringContains(CFSTR("a"), nullptr, 0, &found));

    // Only at the start; the import's bookkeeping test.
    EXPECT_TRUE(CFUtils::CFStringStartsWith(CFSTR("~hotkeys"), CFSTR("~"), 0x31, &found));
    EXPECT_EQ(found.location, 0);
    EXPECT_TRUE(CFUtils::CFStringStartsWith(CFSTR("Photo Menu"), CFSTR("photo"), 0x31, nullptr));
    // A match that is not at the start does not count.
    EXPECT_FALSE(CFUtils::CFStringStartsWith(CFSTR("a~b"), CFSTR("~"), 0x31, nullptr));
    // With no options, case differences stop the match.
    EXPECT_FALSE(CFUtils::CFStringStartsWith(CFSTR("Photo"), CFSTR("photo"), 0, nullptr));
    EXPECT_FALSE(CFUtils::CFStringStartsWith(nullptr, CFSTR("~"), 0x31, nullptr));
    EXPECT_FALSE(CFUtils::CFStringStartsWith(CFSTR("~"), nullptr, 0x31, nullptr));
}

TEST(CFHolders, MenuAndIconHoldersUseTheirOwnRelease)
{
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    // The retain gives the menu two references; the holder adopts one without retaining again, so
    // the count is still 2 inside the scope.
    RetainMenu(menu);
    {
        RefCountUtils::Reference<OpaqueMenuRef*> held(menu);
        EXPECT_EQ(GetMenuRetainCount(menu), 2u);
    }
    // The holder released through the menu's own release, which leaves 1.
    EXPECT_EQ(GetMenuRetainCount(menu), 1u);
    ReleaseMenu(menu);

    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, 'macs', 'fldr', &icon), noErr);
    // The acquire gives the icon a second owner, which the holder adopts and releases with
    // ReleaseIconRef.
    AcquireIconRef(icon);
    {
        RefCountUtils::Reference<OpaqueIconRef*> held(icon);
    }
    UInt16 owners = 0;
    GetIconRefOwners(icon, &owners);
    EXPECT_EQ(owners, 1);
    ReleaseIconRef(icon);
}

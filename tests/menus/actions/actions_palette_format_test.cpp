/*
 * Tests PaletteFormatReader on palettes built with PaletteBuilder. It covers complete readings of
 * sets and actions, stepping over each descriptor value form to reach the next action, and
 * reference forms that report but go on or stop. It also checks that unknown forms, truncated or
 * oversized counts and deep nesting end the reading incomplete. Read collects the contents
 * together with each message and the set / action label it was reported with.
 */
#include "PaletteBuilder.h"

#include "menus/ActionsPaletteFormat.h"

#include <gtest/gtest.h>

namespace {

using palette_test::PaletteBuilder;
using Trelvo::PaletteContents;
using Trelvo::PaletteFormatReader;

struct Reading {
    PaletteContents contents;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> labels;
};

Reading Read(const std::vector<std::uint8_t>& bytes)
{
    Reading r;
    // Message and label are pushed together, so the same index in both vectors belongs to one
    // report.
    PaletteFormatReader reader(bytes, [&](const std::wstring& message, const std::wstring& label) {
        r.messages.push_back(message);
        r.labels.push_back(label);
    });
    r.contents = reader.Read();
    return r;
}

TEST(PaletteFormat, TwoSetsOfOneAndTwoActions)
{
    PaletteBuilder b;
    b.Header(2);
    // The action index 3 is kept as written, not renumbered from the action's position.
    b.ActionSet(u"Default", 1).Action(3, u"Vignette", 1).PlainItem();
    b.ActionSet(u"Mine", 2).Action(0, u"Sepia", 0).Action(1, u"Frame", 2).PlainItem().PlainItem();
    Reading r = Read(b.bytes);
    ASSERT_TRUE(r.contents.complete);
    ASSERT_EQ(r.contents.sets.size(), 2u);
    EXPECT_EQ(r.contents.sets[0].name, L"Default");
    ASSERT_EQ(r.contents.sets[0].actions.size(), 1u);
    EXPECT_EQ(r.contents.sets[0].actions[0].name(), L"Vignette");
    EXPECT_EQ(r.contents.sets[0].actions[0].index(), 3u);
    EXPECT_EQ(r.contents.sets[1].name, L"Mine");
    ASSERT_EQ(r.contents.sets[1].actions.size(), 2u);
    EXPECT_EQ(r.contents.sets[1].actions[1].name(), L"Frame");
    EXPECT_TRUE(r.messages.empty());
}

TEST(PaletteFormat, ZeroSetsIsACompleteEmptyReading)
{
    Reading r = Read(PaletteBuilder().Header(0).bytes);
    EXPECT_TRUE(r.contents.complete);
    EXPECT_TRUE(r.contents.sets.empty());
}

TEST(PaletteFormat, DescriptorValuesAreSteppedOverToTheNextAction)
{
    PaletteBuilder b;
    b.Header(1).ActionSet(u"S", 2);
    // Nine items follow, Hrzn through List; the Gry item belongs to the descriptor inside the
    // list.
    b.Action(0, u"First", 1).ItemWithDescriptor(9);
    // Fixed-size values take 12 bytes for 'UntF', 8 for 'doub', 4 for 'long' and 1 for 'bool', and
    // each must be skipped by exactly that length.
    b.ClassID("Hrzn").Code("UntF").Raw(12, 0xEE);
    b.ClassID("Dbl ").Code("doub").Raw(8, 0xEE);
    b.ClassID("Lng ").Code("long").Raw(4);
    b.ClassID("Bool").Code("bool").U8(1);
    b.ClassID("Txt ").Code("TEXT").Unicode(u"hello");
    b.ClassID("Enm ").Code("enum").ClassID("Ordn").ClassIDText("Trgt");
    b.ClassID("Typ ").Code("type").Unicode(u"").ClassID("Clr ");
    b.ClassID("Alis").Code("alis").String8("alias-bytes");
    // a descriptor inside a list inside this descriptor
    b.ClassID("List").Code("VlLs").U32(2).Code("long").Raw(4).Code("Objc").Unicode(u"inner").ClassID("Grsc").U32(1);
    b.ClassID("Gry ").Code("GlbO").Unicode(u"").ClassID("x   ").U32(0);
    b.Action(1, u"Second", 0);
    Reading r = Read(b.bytes);
    EXPECT_TRUE(r.contents.complete);
    ASSERT_EQ(r.contents.sets[0].actions.size(), 2u);
    // Finding "Second" shows that every form before it was stepped over by its right length.
    EXPECT_EQ(r.contents.sets[0].actions[1].name(), L"Second");
}

TEST(PaletteFormat, ReferencesIndxReportsAndGoesOnIdntStops)
{
    PaletteBuilder b;
    b.Header(1).ActionSet(u"S", 2);
    // Action A's reference has five parts. The 'prop', 'Clss', 'Enmr' and 'name' parts pass
    // silently, and 'indx' reports but reading goes on.
    b.Action(0, u"A", 1).ItemWithDescriptor(1).ClassID("null").Code("obj ").U32(5);
    b.Code("prop").Unicode(u"").ClassID("Prpr").ClassID("Lyr ");
    b.Code("Clss").Unicode(u"").ClassID("Dcmn");
    b.Code("Enmr").Unicode(u"").ClassID("Lyr ").ClassID("Ordn").ClassID("Trgt");
    b.Code("name").Unicode(u"").ClassID("Lyr ").Unicode(u"Background");
    b.Code("indx").Unicode(u"").ClassID("Lyr ").U32(2);
    b.Action(1, u"B", 1).ItemWithDescriptor(1).ClassID("null").Code("obj ").U32(1);
    // 'Idnt' reports and stops the reading, so the contents end incomplete.
    b.Code("Idnt").Unicode(u"").ClassID("Lyr ").U32(7);
    Reading r = Read(b.bytes);
    EXPECT_FALSE(r.contents.complete);
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0], Trelvo::palette_messages::kIndxElement);
    EXPECT_EQ(r.labels[0], L"S / A");
    EXPECT_EQ(r.messages[1], Trelvo::palette_messages::kIdntElement);
    EXPECT_EQ(r.labels[1], L"S / B");
    // the failing action is still offered
    ASSERT_EQ(r.contents.sets[0].actions.size(), 2u);
    EXPECT_EQ(r.contents.sets[0].actions[1].name(), L"B");
}

TEST(PaletteFormat, UnknownFormsReportTheirMessageAndStopReading)
{
    struct Case {
        const char* what;
        std::function<void(PaletteBuilder&)> item;
        std::wstring message;
    };
    const Case cases[] = {
        {"identifier form", [](PaletteBuilder& b) { b.Raw(4).Code("type"); },
            Trelvo::palette_messages::UnexpectedIdentifier(0x74797065)},
        {"descriptor type", [](PaletteBuilder& b) { b.ItemWithDescriptor(1).ClassID("xxxx").Code("zzzz"); },
            Trelvo::palette_messages::kUnknownDescriptorItem},
        {"reference form", [](PaletteBuilder& b) { b.ItemWithDescriptor(1).ClassID("xxxx").Code("obj ").U32(1).Code("zzzz"); },
            Trelvo::palette_messages::kUnknownReferenceItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaletteBuilder b;
        b.Header(2).ActionSet(u"S", 2).Action(0, u"Bad", 1);
        c.item(b);
        // The header claims two sets, so the "Never" set after 40 padding bytes would be read if
        // the unknown form did not stop everything.
        b.Raw(40).ActionSet(u"Never", 0);
        Reading r = Read(b.bytes);
        EXPECT_FALSE(r.contents.complete);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], c.message);
        ASSERT_EQ(r.contents.sets.size(), 1u);
        ASSERT_EQ(r.contents.sets[0].actions.size(), 1u);
        EXPECT_EQ(r.contents.sets[0].actions[0].name(), L"Bad");
    }
    // The identifier message spells the number in hexadecimal.
    EXPECT_NE(Trelvo::palette_messages::UnexpectedIdentifier(0x74797065).find(L"0x74797065"), std::wstring::npos);
}

TEST(PaletteFormat, UnicodeStringOfCountOneIsEmptyAndSixBytesLong)
{
    PaletteBuilder b;
    b.Unicode(u"").U8(0x7F);
    PaletteFormatReader reader(b.bytes, {});
    std::wstring text = L"x";
    auto next = reader.ReadUnicode(0, text);
    ASSERT_TRUE(next);
    // A count of 1 is an empty string: the 4-byte count plus one 2-byte zero unit gives the next
    // offset 6, and the following 0x7F byte is not read.
    EXPECT_EQ(*next, 6u);
    // The earlier "x" is replaced, not appended to.
    EXPECT_TRUE(text.empty());
}

TEST(PaletteFormat, DamagedFilesFailWithoutReadingPastTheEnd)
{
    PaletteBuilder good;
    good.Header(1).ActionSet(u"Set", 1).Action(0, u"Act", 1).ItemWithDescriptor(1).ClassID("Txt ").Code("TEXT").Unicode(u"abc");
    ASSERT_TRUE(Read(good.bytes).contents.complete);
    // every truncation of a good file fails cleanly
    for (std::size_t n = 0; n < good.bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(good.bytes.begin(), good.bytes.begin() + n);
        EXPECT_FALSE(Read(cut).contents.complete) << n;
    }

    PaletteBuilder hugeCount;
    // Counts of 0xFFFFFFFF with no data after the action header must still end incomplete.
    hugeCount.Header(0xFFFFFFFF).ActionSet(u"S", 0xFFFFFFFF).Action(0, u"A", 0xFFFFFFFF);
    EXPECT_FALSE(Read(hugeCount.bytes).contents.complete);

    PaletteBuilder zeroCountString;
    // A set name whose count is zero leaves no room even for the terminating unit.
    zeroCountString.Header(1).U32(0).U8(0).U32(0);
    Reading z = Read(zeroCountString.bytes);
    EXPECT_FALSE(z.contents.complete);

    PaletteBuilder hugeString;
    // The string claims 0x80000001 units, but only one unit follows.
    hugeString.Header(1).U32(0x80000001).U16('A');
    EXPECT_FALSE(Read(hugeString.bytes).contents.complete);
}

TEST(PaletteFormat, DeepNestingIsRefusedNotFollowed)
{
    PaletteBuilder b;
    b.Header(1).ActionSet(u"S", 1).Action(0, u"Deep", 1).ItemWithDescriptor(1);
    // After the item's descriptor come 100000 repeats of a key, the 'VlLs' code and a count of
    // one. The reading must end incomplete and still return the set read before them.
    for (int i = 0; i < 100000; ++i)
        b.ClassID("x   ").Code("VlLs").U32(1);
    Reading r = Read(b.bytes);
    EXPECT_FALSE(r.contents.complete);
    ASSERT_EQ(r.contents.sets.size(), 1u);
}

}

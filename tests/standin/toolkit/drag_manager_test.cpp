#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DragManager, ItemsAndFlavoursReadBackAsAdded)
{
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const DragItemRef wide = DragItemRef(0x123456789ABCull);
    ASSERT_EQ(AddDragItemFlavor(drag, wide, 'item', "abcd", 4, flavorNotSaved), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, wide, 'CoRv', "wxyz", 4, flavorSenderOnly), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 2, 'phfs', nullptr, 0, flavorDataPromised), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, wide, 'item', "x", 1, 0), duplicateFlavorErr);

    UInt16 count = 0;
    CountDragItems(drag, &count);
    EXPECT_EQ(count, 2u);
    DragItemRef reference = 0;
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 1, &reference), noErr);
    EXPECT_EQ(reference, wide) << "references are pointer-wide";
    reference = 77;
    for (UInt16 index : { 0, 3 }) {
        EXPECT_EQ(GetDragItemReferenceNumber(drag, index, &reference), badDragItemErr);
        EXPECT_EQ(reference, 77u);
    }
    CountDragItemFlavors(drag, wide, &count);
    EXPECT_EQ(count, 2u);
    FlavorType type = 0;
    GetFlavorType(drag, wide, 2, &type);
    EXPECT_EQ(type, FlavorType('CoRv'));
    FlavorFlags flags = 0;
    GetFlavorFlags(drag, 2, 'phfs', &flags);
    EXPECT_EQ(flags, FlavorFlags(flavorDataPromised));

    struct Case {
        UInt32 offset;
        Size asked;
        Size got;
        const char* bytes;
    } reads[] = { { 0, 4, 4, "abcd" }, { 1, 8, 3, "bcd" }, { 4, 4, 0, "" }, { 9, 4, 0, "" } };
    for (const Case& c : reads) {
        char buffer[8] = {};
        Size size = c.asked;
        EXPECT_EQ(GetFlavorData(drag, wide, 'item', buffer, &size, c.offset), noErr);
        EXPECT_EQ(size, c.got);
        EXPECT_EQ(std::memcmp(buffer, c.bytes, std::size_t(c.got)), 0);
    }
    Size size = 4;
    EXPECT_EQ(GetFlavorDataSize(drag, wide, 'none', &size), badDragFlavorErr);

    EXPECT_EQ(DisposeDrag(drag), noErr);
    EXPECT_EQ(CountDragItems(drag, &count), badDragRefErr) << "a disposed drag is refused, not followed";
    EXPECT_EQ(AddDragItemFlavor(drag, 1, 'TEXT', "x", 1, 0), badDragRefErr);
}

}

// The layout window's picture: pages, items and the selection where the window's scroll puts
// them, so that a snapshot shows a move.

#include "standin/graphics.h"
#include "standin/pagelayout.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"
#include "standin/toolkit.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

namespace {

using namespace standin::pagelayout;

class LayoutPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model::Reset();
        doc = Model::NewDocument();
        const UID spread = Layout::AddSpread(doc, { -300, -200, 300, 200 }, { 1, 0, 0, 1, 320, 220 });
        Layout::AddPage(doc, spread, { 20, 20, 620, 420 });
        ItemSpec spec;
        spec.path = { 0, 0, 100, 50 };
        spec.translation = { 100, 100 };
        item = Layout::AddItem(doc, spread, spec);
    }
    void TearDown() override { Model::Reset(); }

    WindowRef Window() const { return Model::Documents().front().windows.front().window; }
    // The colour at (x, y) of the window's picture, as 0xRRGGBB.
    UInt32 At(int x, int y) const
    {
        CGImageRef picture = standin::toolkit::RenderWindow(Window());
        const UInt32 pixel = standin::graphics::PixelAt(picture, std::size_t(x), std::size_t(y)) & 0xFFFFFF;
        CGImageRelease(picture);
        return pixel;
    }

    trelvo::test::TempEnvironment env;
    int32 doc = 0;
    UID item = kInvalidUID;
};

TEST_F(LayoutPicture, ShowsPagesItemsAndTheSelectionAndFollowsAMove)
{
    const auto placed = Layout::Item(doc, item);
    ASSERT_TRUE(placed);
    const int x = int(placed->bounds.left + placed->bounds.Width() / 2);
    const int y = int(placed->bounds.top + placed->bounds.Height() / 2);
    const UInt32 page = At(10 + 20, 300); // on the page, away from the item
    const UInt32 pasteboard = At(5, 5);
    const UInt32 filled = At(x, y);
    EXPECT_EQ(page, 0xFFFFFFu);
    EXPECT_NE(pasteboard, page);
    EXPECT_NE(filled, page);

    const int left = int(placed->bounds.left);
    const UInt32 edge = At(left, y);
    ASSERT_TRUE(Layout::SelectItems(doc, 1, { item }));
    EXPECT_NE(At(left, y), edge); // the selection's outline

    ASSERT_EQ(Layout::Move(doc, { item }, { 200, 0 }), kSuccess);
    EXPECT_EQ(At(x, y), page);
    EXPECT_EQ(At(x + 200, y), filled);
}

}

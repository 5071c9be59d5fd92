/*
 * Tests hit-testing, rollover and press tracking on a wheel whose overlapping layers are partly
 * transparent, all read from a skin written in SetUp. HitTest returns the topmost layer with a
 * non-transparent pixel at the point among the rings drawn up to the open level. Layers are
 * numbered across rings: ring 0 holds 0..2, ring 1 holds 3, ring 2 holds 4..5. The ring is
 * reported through an optional pointer. Rollover and Track build on that result, and a
 * RecordingWheel counts redraws, background drags and the trackings handed on to the mode.
 */
#include "WheelFixture.h"

namespace {

using namespace wheel_test;

// Only the alpha byte 0xFF matters here; the grey channels play no part in any check.
constexpr UInt32 kOpaque = 0xFF808080;

// Overlapping layers with transparent parts:
// ring 0: 0 background 100 x 100; 1 hot spot 60 x 60 at (10, 10), opaque in its left half only;
//         2 hot spot, an opaque picture 40 x 40 at (50, 50) whose mask is opaque in its top half.
// ring 1: 3 hot spot over the whole wheel, opaque for x >= 80.
// ring 2: 4 a transparent layer; 5 hot spot opaque for y >= 90.
class HitTestTest : public WheelFixture {
protected:
    void SetUp() override
    {
        WheelFixture::SetUp();
        const fs::path folder = env.root() / "Layers";
        WriteSolidPng(folder / "back.png", 100, 100, kOpaque);
        WritePng(folder / "left.png", 60, 60, [](int x, int) { return x < 30 ? kOpaque : 0u; });
        WriteSolidPng(folder / "pic.png", 40, 40, kOpaque);
        // The top half of the mask has alpha 0x10 and the bottom half is fully transparent. The
        // (60, 55) case expects a hit, so even this low alpha counts, while the bottom half hides
        // the opaque picture beneath it.
        WritePng(folder / "mask.png", 40, 40, [](int, int y) { return y < 20 ? 0x10101010u : 0u; });
        WritePng(folder / "outer.png", 100, 100, [](int x, int) { return x >= 80 ? kOpaque : 0u; });
        // Layer 4 covers the whole wheel but is fully transparent, so no point ever hits it.
        WriteSolidPng(folder / "clear.png", 100, 100, 0);
        WritePng(folder / "far.png", 100, 100, [](int, int y) { return y >= 90 ? kOpaque : 0u; });
        WriteFile(folder / "~skin",
            SkinXml(RingXml(0,
                        LayerXml(ImageElement("Image", "back.png"))
                            + LayerXml(ImageElement("Image", "left.png", "Xoffset=\"10\" Yoffset=\"10\""), true)
                            + LayerXml(ImageElement("Image", "pic.png", "Xoffset=\"50\" Yoffset=\"50\"")
                                    + ImageElement("MaskImage", "mask.png", "Xoffset=\"50\" Yoffset=\"50\""),
                                true))
                + RingXml(1, LayerXml(ImageElement("Image", "outer.png"), true))
                + RingXml(2, LayerXml(ImageElement("Image", "clear.png"))
                        + LayerXml(ImageElement("Image", "far.png"), true))));
        PPx::FSObject skin = Folder(folder);
        // The skin is loaded straight into the wheel, with no menu.
        ASSERT_TRUE(wheel.LoadSkin(skin));
    }

    RecordingWheel wheel;
};

TEST_F(HitTestTest, TheTopmostOpaqueLayerOfTheDrawnRingsIsHit)
{
    struct Case {
        const char* name;
        unsigned short openLevel;
        CGPoint point;
        short layer;
        short level;
    };
    // For example, left.png spans x 10..70 but is opaque only below x = 40, so (45, 20) falls
    // through to background layer 0, whose level is reported as -1. (100, 5) lies just past the
    // background's columns 0..99.
    const Case cases[] = {
        { "opaque part of a hot spot", 0, { 20, 20 }, 1, 0 },
        { "transparent part falls through to the background", 0, { 45, 20 }, 0, -1 },
        { "the mask is hit where it is opaque", 0, { 60, 55 }, 2, 0 },
        { "the mask overrides its opaque picture", 0, { 60, 80 }, 0, -1 },
        { "an unopened ring is not hit", 0, { 90, 50 }, 0, -1 },
        { "an opened ring is", 1, { 90, 50 }, 3, 1 },
        { "ring 2 counts the layers of rings 0 and 1", 2, { 95, 95 }, 5, 2 },
        { "outside every image", 2, { 150, 150 }, kNone, kNone },
        { "edge of the wheel", 0, { 100, 5 }, kNone, kNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wheel.SetOpenLevel(c.openLevel);
        // level starts at 99 so each case shows HitTest writes it, including kNone on a miss.
        short level = 99;
        EXPECT_EQ(wheel.HitTest(c.point, &level), c.layer);
        EXPECT_EQ(level, c.level);
        // A null level pointer is accepted and gives the same layer.
        EXPECT_EQ(wheel.HitTest(c.point, nullptr), c.layer);
    }
}

TEST_F(HitTestTest, RolloverRedrawsOnlyWhenTheLayerChanges)
{
    // Redraws are counted only on layer changes: 1 to 1 adds none, 1 to 0 and 0 to kNone add one
    // each (start + 3), and leaving from kNone to kNone adds none, even at negative coordinates.
    const int start = wheel.redraws;
    wheel.Rollover({ 20, 20 });
    EXPECT_EQ(wheel.RolloverLayer(), 1);
    wheel.Rollover({ 25, 30 });
    EXPECT_EQ(wheel.redraws, start + 1);
    wheel.Rollover({ 45, 20 }); // the background counts as well
    EXPECT_EQ(wheel.RolloverLayer(), 0);
    wheel.Rollover({ 150, 150 });
    EXPECT_EQ(wheel.RolloverLayer(), kNone);
    EXPECT_EQ(wheel.redraws, start + 3);
    wheel.Rollover({ 160, 150 });
    wheel.Rollover({ -1, 5 });
    EXPECT_EQ(wheel.redraws, start + 3);
    // kNone to 1 and back to kNone adds two more, giving start + 5.
    wheel.Rollover({ 20, 20 });
    wheel.Rollover({ 5, -1 });
    EXPECT_EQ(wheel.RolloverLayer(), kNone);
    EXPECT_EQ(wheel.redraws, start + 5);
}

TEST_F(HitTestTest, APressOnTheBackgroundDragsOnlyTheRunTimeWheel)
{
    int start = wheel.redraws;
    // In run-time mode, a background press records one drag at the press point, with rollover at
    // the background (0) during the drag and cleared afterwards, for two redraws and no tracking.
    wheel.Track({ 45, 20 });
    ASSERT_EQ(wheel.drags.size(), 1u);
    EXPECT_DOUBLE_EQ(wheel.drags[0].x, 45);
    EXPECT_EQ(wheel.rolloverWhileDragging, 0);
    EXPECT_EQ(wheel.RolloverLayer(), kNone);
    EXPECT_EQ(wheel.redraws, start + 2);
    EXPECT_TRUE(wheel.trackings.empty());

    // Outside run-time mode, a background press neither drags nor redraws, and a press outside
    // every image starts no tracking.
    wheel.runtime = false;
    start = wheel.redraws;
    wheel.Track({ 45, 20 });
    EXPECT_EQ(wheel.drags.size(), 1u);
    EXPECT_EQ(wheel.redraws, start);
    wheel.Track({ 150, 150 });
    EXPECT_TRUE(wheel.trackings.empty());

    // a hot spot hands over to the mode's tracking
    wheel.Track({ 60, 55 });
    wheel.runtime = true;
    wheel.SetOpenLevel(2);
    wheel.Track({ 95, 95 });
    ASSERT_EQ(wheel.trackings.size(), 2u);
    EXPECT_FALSE(wheel.trackings[0].runtime);
    EXPECT_EQ(wheel.trackings[0].layer, 2);
    EXPECT_EQ(wheel.trackings[0].levelIndex, 0);
    EXPECT_TRUE(wheel.trackings[1].runtime);
    EXPECT_EQ(wheel.trackings[1].layer, 5);
    EXPECT_EQ(wheel.trackings[1].levelIndex, 2);
}

TEST_F(HitTestTest, ScaleMultipliesBySidesOfTheFactor)
{
    class ScaledWheel : public RecordingWheel {
    public:
        // The factor is 2 across and 0.5 down.
        CGSize ScaleFactor() const override { return CGSizeMake(2, 0.5); }
    } scaled;
    // (10, 20, 30, 40) becomes (20, 10, 60, 20): x and width are doubled, and y and height are
    // halved.
    const CGRect r = scaled.Scale(CGRectMake(10, 20, 30, 40));
    EXPECT_DOUBLE_EQ(r.origin.x, 20);
    EXPECT_DOUBLE_EQ(r.origin.y, 10);
    EXPECT_DOUBLE_EQ(r.size.width, 60);
    EXPECT_DOUBLE_EQ(r.size.height, 20);
    // The unscaled wheel leaves the height at 4.
    const CGRect same = wheel.Scale(CGRectMake(1, 2, 3, 4));
    EXPECT_DOUBLE_EQ(same.size.height, 4);
}

}

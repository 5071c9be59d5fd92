// Pictures of a value window and a picture window, drawn through the toolkit. They are written
// under the build tree, and also into the folder that TRELVO_HUDLET_SNAPSHOTS names when it is set
// (docs/snapshots in the repository holds the ones made that way).
#include "hudlet_fixture.h"

#include <cstdlib>
#include <filesystem>

using namespace hudlet_test;
using Trelvo::Hudlet;
using Trelvo::HudletMac;

namespace {

class HudletSnapshot : public HudletTest {
protected:
    static void Save(WindowRef window, const std::string& name)
    {
        std::vector<std::filesystem::path> folders { HUDLET_SNAPSHOT_DIR };
        if (const char* extra = std::getenv("TRELVO_HUDLET_SNAPSHOTS"))
            folders.emplace_back(extra);
        for (const auto& folder : folders) {
            std::filesystem::create_directories(folder);
            const auto path = folder / (name + ".png");
            ASSERT_TRUE(standin::toolkit::SnapshotWindow(window, path.c_str())) << path;
            CGImageRef written = standin::graphics::LoadPNGFile(path.c_str());
            ASSERT_NE(written, nullptr);
            CGImageRelease(written);
        }
    }
    static int Red(CGImageRef image, int x, int y) { return int((standin::graphics::PixelAt(image, x, y) >> 16) & 0xFF); }
};

TEST_F(HudletSnapshot, SliderThumbFollowsTheValue)
{
    auto window = ValueWindow(0);
    window->Show(true, Hudlet::kNoFade);
    // The slider lies at (10, 32), 150 by 20: a 12-wide thumb at its left end or its right end.
    CGImageRef low = standin::toolkit::RenderWindow(window->GetWindow());
    window->SetValue(100);
    CGImageRef high = standin::toolkit::RenderWindow(window->GetWindow());
    EXPECT_LT(Red(low, 16, 42), 100);
    EXPECT_GT(Red(low, 154, 42), 100);
    EXPECT_GT(Red(high, 16, 42), 100);
    EXPECT_LT(Red(high, 154, 42), 100);
    CGImageRelease(low);
    CGImageRelease(high);
}

TEST_F(HudletSnapshot, ValueWindowPicture)
{
    auto window = ValueWindow(35);
    const CommandSet::c_CommandType::c_DynamicAttribute size = [] {
        CommandSet::c_CommandType::c_DynamicAttribute attribute;
        attribute.set_Attribute(L"diameter");
        return attribute;
    }();
    const CommandSet::c_CommandType::c_DynamicAttribute hardness = [] {
        CommandSet::c_CommandType::c_DynamicAttribute attribute;
        attribute.set_Attribute(L"hardness");
        return attribute;
    }();
    window->AddAttribute(size);
    window->AddAttribute(hardness);
    window->Show(true, Hudlet::kNoFade);
    Save(window->GetWindow(), "value-window");

    CGImageRef picture = standin::toolkit::RenderWindow(window->GetWindow());
    EXPECT_EQ(CGImageGetWidth(picture), 240u);
    // The thumb of 35 in 0..100 is at 48..60 of the slider.
    EXPECT_LT(Red(picture, 10 + 54, 42), 100);
    CGImageRelease(picture);
}

TEST_F(HudletSnapshot, PictureWindowPicture)
{
    HudletMac window(Point { 100, 100 }, CFSTR("levercast"), false);
    window.SetText(CFSTR("Push the lever"), true);
    window.Show(true, Hudlet::kNoFade);
    Save(window.GetWindow(), "picture-window");

    CGImageRef picture = standin::toolkit::RenderWindow(window.GetWindow());
    EXPECT_EQ(CGImageGetWidth(picture), 160u);
    EXPECT_EQ(CGImageGetHeight(picture), 60u);
    // The picture's border at its left edge.
    EXPECT_EQ(standin::graphics::PixelAt(picture, 0, 30), 0xFF967828u);
    CGImageRelease(picture);
}

}

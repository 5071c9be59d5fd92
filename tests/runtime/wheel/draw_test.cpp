/*
 * Draws a wheel built from solid-colour PNGs and checks single pixels of the result, so each
 * expected colour traces back to one picture, mask, icon or adornment of a small hand-written
 * skin. DrawTest's SetUp writes the skin and a command set, then loads the menu Top into a
 * RecordingWheel. Tests then set rollover, selection or an open submenu and call Draw, which first
 * clears the canvas and the recorded texts so each check sees only the latest pass. The remaining
 * tests cover an ImageFile that has no picture, snapshots of the default skin written to
 * WHEEL_SNAPSHOTS, and the poof animation on a virtual clock.
 */
#include "WheelFixture.h"

#include "wheel/ImageFile.h"
#include "wheel/Poof.h"

#include <standin/cf.h>
#include <standin/core.h>
#include <standin/events.h>

#include <cstdlib>

namespace {

using namespace wheel_test;

// Colours are ARGB with alpha in the top byte, so all of these are fully opaque; blended results
// below are checked against premultiplied values such as 0x80000080 for blue at half opacity.
constexpr UInt32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr UInt32 kYellow = 0xFFFFFF00, kMagenta = 0xFFFF00FF, kCyan = 0xFF00FFFF, kOrange = 0xFFFF8000;

// Passes when each of the four bytes of actual is within 2 of the same byte of expected, which
// absorbs rounding in blending: white at 0.1 gives 25.5, which may land on 0x19 or 0x1A.
void ExpectNear(UInt32 actual, UInt32 expected)
{
    // The shifts read the bytes from high to low: alpha, red, green, blue.
    for (int shift : { 24, 16, 8, 0 }) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), 2) << std::hex << "pixel 0x" << actual << ", expected 0x" << expected;
    }
}

// File order: ring 0 is Level 1 (layer 0, a hot spot at (0, 40)); ring 1 is Level 0:
// 1 red background (0, 0); 2 green slot with a white mask; 3 blue slot at opacity 0.5; 4 green slot
// with yellow rollover and magenta selected pictures; 5 red slot. Slots are 20 x 20 from x = 20;
// each has its icon rectangle in its top-left quarter and its adornment rectangle in its
// bottom-right quarter.
class DrawTest : public WheelFixture {
protected:
    void SetUp() override
    {
        WheelFixture::SetUp();
        // The folder is named Blocks because MenuXml(..., "Blocks") below names that skin, and the
        // ASSERT at the end of SetUp checks that the wheel loaded this folder.
        skin = UserRoot() / "~skins" / "Blocks";
        const std::pair<const char*, UInt32> pictures[] = { { "red", kRed }, { "green", kGreen }, { "blue", kBlue },
            { "white", kWhite }, { "yellow", kYellow }, { "magenta", kMagenta }, { "cyan", kCyan },
            { "adorn", kOrange } };
        // Every picture is 20 x 20, the size of one slot, so a picture placed at a slot's offset
        // covers exactly that slot.
        for (const auto& [name, colour] : pictures)
            WriteSolidPng(skin / (std::string(name) + ".png"), 20, 20, colour);
        // Builds the offset attributes and appends `more` inside the same element; for example,
        // at(40, 0, " Opacity=\"0.5\"") yields Xoffset="40" Yoffset="0" Opacity="0.5".
        auto at = [](int x, int y, const std::string& more = "") {
            return "Xoffset=\"" + std::to_string(x) + "\" Yoffset=\"" + std::to_string(y) + "\"" + more;
        };
        // Makes a hot-spot layer (the true argument) for the slot at x, with a 10 x 10 icon
        // rectangle at (x, 0) and a 10 x 10 adornment rectangle at (x + 10, 10); for x = 60, the
        // icon covers 60..70 x 0..10 and the adornment covers 70..80 x 10..20.
        auto spot = [&](int x, const std::string& images) {
            return LayerXml("<IconBounds " + at(x, 0, " Width=\"10\" Height=\"10\"") + "/><AdornmentBounds "
                    + at(x + 10, 10, " Width=\"10\" Height=\"10\"") + "/>" + images,
                true);
        };
        // Ring 1 is written before ring 0, which makes the Level 1 hot spot layer 0 and moves
        // Level 0 to layers 1..5. The last argument gives the skin's submenu adornments: white
        // while the submenu is selected, cyan otherwise.
        WriteFile(skin / "~skin",
            SkinXml(RingXml(1, LayerXml(ImageElement("Image", "blue.png", at(0, 40)), true))
                    + RingXml(0,
                        LayerXml(ImageElement("Image", "red.png", at(0, 0)))
                            + spot(20, ImageElement("Image", "green.png", at(20, 0)) + ImageElement("MaskImage", "white.png", at(20, 0)))
                            + spot(40, ImageElement("Image", "blue.png", at(40, 0, " Opacity=\"0.5\"")))
                            + spot(60, ImageElement("Image", "green.png", at(60, 0))
                                    + ImageElement("RolloverImage", "yellow.png", at(60, 0))
                                    + ImageElement("SelectedImage", "magenta.png", at(60, 0)))
                            + spot(80, ImageElement("Image", "red.png", at(80, 0)))),
                "", "<SelectedSubmenuAdornment>white.png</SelectedSubmenuAdornment>"
                    "<UnselectedSubmenuAdornment>cyan.png</UnselectedSubmenuAdornment>"));
        // The icon is 10 x 10, the same size as each icon rectangle, so it fills the top-left
        // quarter of its slot.
        WriteSolidPng(menus / "Draw" / "icons" / "icon.png", 10, 10, kWhite);
        // icon carries a picture, named carries only a short name, and the value command names
        // adorn.png for both adornment states without a folder, so it is looked up in the skin
        // folder.
        WriteCommands("Draw", Command("icon", "Icon", "<IconFile>icon.png</IconFile>")
                + Command("named", "Named", "<ShortName>Nm</ShortName>")
                + ValueCommand("value", "Value", "<SelectedAdornmentFile>adorn.png</SelectedAdornmentFile>"
                                                 "<UnselectedAdornmentFile>adorn.png</UnselectedAdornmentFile>"));
        palette.reset(orbimenuMenuCmds::GetCmdSet(CF(L"Draw")));
        palette->LoadCommands(orbimenu::kSetFolder);
        // The four items fill Level 0's hot spots in order: icon at x = 20, named at 40, the
        // submenu Sub at 60 and value at 80.
        WriteFile(UserRoot() / "Draw" / "Top", MenuXml({ "icon", "named", "|Sub", "value" }, "Blocks"));
        WriteFile(UserRoot() / "Draw" / "Sub", MenuXml({ "named" }));
        wheel = std::make_unique<RecordingWheel>();
        wheel->LoadMenu(orbimenuMenu::CreateMenu(Folder(UserRoot() / "Draw" / "Top"), nullptr), palette.get());
        ASSERT_EQ(wheel->Skin()->folder, Folder(skin));
    }
    // The wheel is released before the palette it was loaded with, and the palette is flushed
    // before it is released.
    void TearDown() override
    {
        wheel.reset();
        palette->Flush();
        palette.reset();
        WheelFixture::TearDown();
    }
    // active = false draws the inactive look; clearing texts keeps the size checks on wheel->texts
    // limited to this pass.
    void Draw(bool active = true)
    {
        canvas.Clear();
        wheel->texts.clear();
        wheel->Draw(canvas.Context(), active);
    }

    fs::path skin;
    trl::auto_retained<orbimenuMenuCmds> palette;
    std::unique_ptr<RecordingWheel> wheel;
    // 100 x 60 holds Level 0's row of slots at y 0..20 and Level 1's hot spot at y 40..60.
    Canvas canvas { 100, 60 };
};

TEST_F(DrawTest, InactiveLayersAreHalfOpaqueWhileSlotContentsStayOpaque)
{
    Draw();
    EXPECT_EQ(canvas.At(5, 5), kRed);
    EXPECT_EQ(canvas.At(25, 15), kGreen);
    EXPECT_EQ(canvas.At(25, 5), kWhite);               // the icon
    // The blue picture's own Opacity 0.5 gives 0x80000080 even while the wheel is active.
    ExpectNear(canvas.At(45, 15), 0x80000080);         // the picture's own opacity
    EXPECT_EQ(canvas.At(75, 15), kCyan);               // submenu slot, not selected
    EXPECT_EQ(canvas.At(95, 15), kOrange);             // adornment known by name, from the skin folder
    // A value of 0 means nothing was drawn at that point: Level 1 stays undrawn while no submenu
    // is open.
    EXPECT_EQ(canvas.At(5, 45), 0u);                   // Level 1 is not open
    // the skipped ring's hot spot comes first in the item list; the slots still show their items
    ASSERT_EQ(wheel->texts.size(), 2u);
    EXPECT_EQ(wheel->texts[0].text, "Nm");
    EXPECT_DOUBLE_EQ(wheel->texts[0].rect.origin.x, 40); // no icon: the name in the text rectangle,
    EXPECT_DOUBLE_EQ(wheel->texts[0].rect.size.width, 10); // which is the icon rectangle here
    EXPECT_EQ(wheel->texts[1].text, "Value");

    // Inactive layers are drawn at half opacity: the red background becomes 0x80800000, and the
    // 0.5 blue becomes 0.5 x 0.5 = 0.25, i.e. 0x40000040. The icon and both adornments keep their
    // full colour.
    Draw(false);
    ExpectNear(canvas.At(5, 5), 0x80800000);
    ExpectNear(canvas.At(45, 15), 0x40000040);
    EXPECT_EQ(canvas.At(25, 5), kWhite);
    EXPECT_EQ(canvas.At(75, 15), kCyan);
    EXPECT_EQ(canvas.At(95, 15), kOrange);
}

TEST_F(DrawTest, RolloverShowsTheMaskFaintlyOrElseThePicture)
{
    // Layer 2 is the green slot with a white mask; under the mouse the mask is drawn at 0.1 in
    // place of the picture: 255 x 0.1 = 25.5, about 0x1A.
    wheel->SetRollover(2);
    Draw();
    ExpectNear(canvas.At(25, 15), 0x1A1A1A1A); // the white mask at 0.1 instead of the green picture
    // Layer 3 has neither a mask nor a rollover picture, so its picture shows unchanged at 0.5,
    // and slot 2 is back to plain green now that the rollover has moved away.
    wheel->SetRollover(3);
    Draw();
    ExpectNear(canvas.At(45, 15), 0x80000080);
    EXPECT_EQ(canvas.At(25, 15), kGreen);
    // Layer 4 has its own RolloverImage, so opaque yellow replaces the green.
    wheel->SetRollover(4);
    Draw();
    EXPECT_EQ(canvas.At(65, 15), kYellow);
    wheel->SetRollover(1); // the background has its rollover too: its picture
    Draw();
    EXPECT_EQ(canvas.At(5, 5), kRed);
}

TEST_F(DrawTest, SelectedAndRolloverPicturesStack)
{
    // Layer 4 has a SelectedImage, and magenta replaces the green picture.
    wheel->SetSelection(1, 4);
    Draw();
    EXPECT_EQ(canvas.At(65, 15), kMagenta);
    // With rollover added, the yellow rollover picture is drawn over the magenta selected one.
    wheel->SetRollover(4);
    Draw();
    EXPECT_EQ(canvas.At(65, 15), kYellow);

    // selected with a mask: the mask at 0.25, then the mask at 0.1 on top
    wheel->SetSelection(1, 2);
    wheel->SetRollover(kNone);
    Draw();
    // The selected mask is drawn at 0.25: 255 x 0.25 = 63.75, about 0x40 in every byte.
    ExpectNear(canvas.At(25, 15), 0x40404040);
    wheel->SetRollover(2);
    Draw();
    // The 0.1 mask composited over the 0.25 one gives 0.25 + 0.1 x (1 - 0.25) = 0.325, and 0.325 x
    // 255 is about 82.9, i.e. 0x53.
    ExpectNear(canvas.At(25, 15), 0x53535353); // 0.25 + 0.1 x 0.75

    // neither a selected picture nor a mask: the picture once, not twice
    wheel->SetSelection(1, 3);
    // Layer 3 has no selected picture and no mask. Drawing the 0.5 picture twice would give alpha
    // 0.5 + 0.5 x 0.5 = 0.75 (0xBF), so 0x80000080 shows it was drawn once.
    wheel->SetRollover(3);
    Draw();
    ExpectNear(canvas.At(45, 15), 0x80000080);
}

TEST_F(DrawTest, SubmenuAdornmentsFollowTheSelection)
{
    Draw();
    EXPECT_EQ(canvas.At(75, 15), kCyan);
    // Layer 4 holds the submenu item. Opening it switches its adornment to the skin's white
    // SelectedSubmenuAdornment, and its magenta selected picture shows in the icon quarter because
    // the item has no icon.
    ASSERT_TRUE(wheel->OpenSubmenu(4));
    Draw();
    EXPECT_EQ(canvas.At(75, 15), kWhite);
    EXPECT_EQ(canvas.At(65, 5), kMagenta);
    EXPECT_EQ(canvas.At(5, 45), kBlue); // Level 1 is drawn now
    // Three texts are recorded: the submenu's "Nm" in the Level 1 hot spot first, then Level 0's
    // "Nm" and "Value".
    ASSERT_EQ(wheel->texts.size(), 3u);
    EXPECT_EQ(wheel->texts[0].text, "Nm"); // the submenu's item in the Level 1 slot
    EXPECT_DOUBLE_EQ(wheel->texts[0].rect.origin.y, 0);
}

TEST_F(DrawTest, AnAdornmentKnownOnlyByAPathIsNotLookedUp)
{
    // The magenta picture lies outside the skin folder, and the "far" command reaches it only
    // through a relative path.
    WriteSolidPng(env.root() / "elsewhere.png", 20, 20, kMagenta);
    WriteCommands("Draw", Command("icon", "Icon", "<IconFile>icon.png</IconFile>")
            + Command("named", "Named", "<ShortName>Nm</ShortName>")
            + ValueCommand("far", "Far", "<UnselectedAdornmentFile>../../../elsewhere.png</UnselectedAdornmentFile>"));
    WriteFile(UserRoot() / "Draw" / "Far", MenuXml({ "icon", "named", "|Sub", "far" }, "Blocks"));
    // The palette is flushed and fetched again so the rewritten command list is read before the
    // new menu loads.
    palette->Flush();
    palette.reset(orbimenuMenuCmds::GetCmdSet(CF(L"Draw")));
    palette->LoadCommands(orbimenu::kSetFolder);
    wheel->LoadMenu(orbimenuMenu::CreateMenu(Folder(UserRoot() / "Draw" / "Far"), nullptr), palette.get());
    Draw();
    EXPECT_EQ(wheel->texts.back().text, "Far");
    // The slot's own red picture shows: the path-named adornment is drawn neither as magenta from
    // the file nor from anything in the skin folder.
    EXPECT_EQ(canvas.At(95, 15), kRed);
}

TEST(ImageFileTest, CarriesOnlyItsName)
{
    // An ImageFile built from a name alone has no picture, so it reports width 0 and no hit at any
    // point.
    const ImageFile named(CF(L"a.png"));
    EXPECT_FALSE(named.HasImage());
    EXPECT_EQ(named.Width(), 0u);
    EXPECT_EQ(CF(L"a.png").GetUTF8(), PPx::CFString(named.Filename(), PPx::retain_Yes).GetUTF8());
    EXPECT_FALSE(named.HitTest(CGPointMake(0, 0), CGRectMake(0, 0, 10, 10)));
    // The name is a null CFString held without retain, and asking for it throws.
    const ImageFile nameless(PPx::CFString(CFStringRef(nullptr), PPx::retain_No));
    EXPECT_THROW(nameless.Filename(), PPx::Exception);
}

// The default skin with real menus, drawn for a person to look at.
class SnapshotTest : public WheelFixture {};

TEST_F(SnapshotTest, TheDefaultSkinNormalUnderTheMouseAndWithASubmenuOpen)
{
    InstallDefaultSkin();
    WriteSolidPng(menus / "Web" / "icons" / "star.png", 24, 24, 0xFFFFD040);
    WriteCommands("Web", Command("reload", "Reload", "<ShortName>Reload</ShortName>")
            + Command("back", "Back", "<ShortName>Back</ShortName>") + Command("star", "Star", "<IconFile>star.png</IconFile>")
            + Command("home", "Home", "<ShortName>Home</ShortName>") + Command("fwd", "Forward", "<ShortName>Fwd</ShortName>")
            + Command("find", "Find", "<ShortName>Find</ShortName>") + Command("tab", "Tab", "<ShortName>Tab</ShortName>"));
    WriteFile(UserRoot() / "Web" / "Top", MenuXml({ "star", "reload", "back", "|Sub", "home", "fwd", "find", "tab" }));
    WriteFile(UserRoot() / "Web" / "Sub", MenuXml({ "find", "tab", "star" }));
    trl::auto_retained<orbimenuMenuCmds> palette(orbimenuMenuCmds::GetCmdSet(CF(L"Web")));
    palette->LoadCommands(orbimenu::kSetFolder);
    // The PNGs written here are meant for a person to look at; the assertions only check a few
    // pixels around the centre (125, 125) of the 250-wide skin.
    const fs::path out = fs::path(WHEEL_SNAPSHOTS);
    fs::create_directories(out);
    {
        RecordingWheel wheel;
        wheel.LoadMenu(orbimenuMenu::CreateMenu(Folder(UserRoot() / "Web" / "Top"), nullptr), palette.get());
        ASSERT_DOUBLE_EQ(wheel.Skin()->size.width, 250);
        Canvas canvas(250, 250);
        wheel.Draw(canvas.Context(), true);
        EXPECT_TRUE(canvas.Save(out / "wheel-normal.png"));
        // This is slot 0's colour without rollover, used as the reference for the rollover check
        // below.
        const UInt32 slot = canvas.At(125, 125 - 35); // ring 0, slot 0, beside its icon
        EXPECT_EQ(Alpha(canvas.At(125, 125 - 50)), 0xFFu); // the icon
        EXPECT_EQ(canvas.At(125, 5), 0u);                  // ring 2 is closed

        wheel.Rollover(CGPointMake(125 + 50, 125)); // slot 2, to the right
        canvas.Clear();
        wheel.Draw(canvas.Context(), true);
        EXPECT_TRUE(canvas.Save(out / "wheel-rollover.png"));
        // A point in slot 2, to the right of the centre, must differ from the un-hovered slot
        // colour once it is under the mouse.
        EXPECT_NE(canvas.At(125 + 62, 125 + 6), slot);

        ASSERT_TRUE(wheel.OpenSubmenu(4)); // slot 3 holds the submenu
        // A point outside the wheel clears the rollover, so the inactive snapshot shows only the
        // open submenu.
        wheel.Rollover(CGPointMake(-1, -1));
        canvas.Clear();
        wheel.Draw(canvas.Context(), false);
        EXPECT_TRUE(canvas.Save(out / "wheel-submenu-inactive.png"));
        // Ring 1 is drawn, but only partly opaque, because inactive drawing halves layer opacity.
        EXPECT_NE(Alpha(canvas.At(125, 125 - 86)), 0u); // ring 1 is drawn
        EXPECT_LT(Alpha(canvas.At(125, 125 - 86)), 0xFFu);
    }
    palette->Flush();
}

TEST_F(WheelFixture, ThePoofShowsFiveFramesOfAStripWhoseWidthIsNotAMultipleOfFive)
{
    const fs::path bundle = env.root() / "Main.app";
    // frames 33 pixels wide, 2 pixels left over; each frame its own colour
    const UInt32 colours[] = { kRed, kGreen, kBlue, kYellow, kMagenta };
    // The strip is 167 = 5 x 33 + 2 wide. x / 33 gives each frame its own colour, and the two
    // leftover columns are white, so a frame that reached past 165 would show white.
    WritePng(bundle / "Contents" / "Resources" / "ToolbarPoof.png", 167, 20,
        [&](int x, int) { return x < 165 ? colours[x / 33] : kWhite; });
    standin::cf::SetMainBundlePath(bundle.string());
    // The virtual clock makes the TickCount difference below exact rather than timing-dependent.
    standin::Clock::UseVirtual(true);
    struct Seen {
        Rect bounds {};
        UInt32 leftPixel = 0;
        UInt32 rightPixel = 0;
        int shown = 0;
    } seen;
    const EventTypeSpec types[] = { { kEventClassWindow, kEventWindowShown }, { kEventClassWindow, kEventWindowClosed } };
    EventHandlerRef handler = nullptr;
    // Records the content bounds when the window is shown, and renders the window when it closes,
    // keeping columns 0 and 32, the first and last of a 33-pixel frame. Returning
    // eventNotHandledErr lets other handlers still receive the events.
    InstallEventHandler(GetApplicationEventTarget(),
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            auto& seen = *static_cast<Seen*>(data);
            WindowRef window = nullptr;
            GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
            if (GetEventKind(event) == kEventWindowShown) {
                ++seen.shown;
                GetWindowBounds(window, kWindowContentRgn, &seen.bounds);
            } else {
                CGImageRef picture = standin::toolkit::RenderWindow(window);
                seen.leftPixel = standin::graphics::PixelAt(picture, 0, 5);
                seen.rightPixel = standin::graphics::PixelAt(picture, 32, 5);
                CGImageRelease(picture);
            }
            return eventNotHandledErr;
        },
        2, types, &seen, &handler);
    const UInt32 before = TickCount();
    DoPoofAnnimation(Point { 100, 200 });
    // On the virtual clock, the whole animation advances TickCount by exactly 20 ticks.
    EXPECT_EQ(TickCount() - before, 20u);
    RemoveEventHandler(handler);
    standin::Clock::UseVirtual(false);
    EXPECT_EQ(seen.shown, 1);
    // Point is {v, h}, so v = 100 and h = 200. The 33 x 20 window is centred on it: 200 - 33/2 =
    // 184 and 100 - 20/2 = 90.
    EXPECT_EQ(seen.bounds.left, 200 - 16);
    EXPECT_EQ(seen.bounds.top, 100 - 10);
    EXPECT_EQ(seen.bounds.right - seen.bounds.left, 33);
    EXPECT_EQ(seen.bounds.bottom - seen.bounds.top, 20);
    // the last frame fills the window
    EXPECT_EQ(seen.leftPixel, kMagenta);
    EXPECT_EQ(seen.rightPixel, kMagenta);

    // no strip: nothing shows
    fs::remove(bundle / "Contents" / "Resources" / "ToolbarPoof.png");
    DoPoofAnnimation(Point { 100, 200 });
    EXPECT_EQ(seen.shown, 1);
}

}

/*
 * Tests window behaviour in the toolkit: the order of show, hide and close events; PNG snapshots
 * and rendered pictures with alpha; a snapshot on each show when an environment variable names a
 * folder; window groups and screen constraint; typed window properties; and sheets drawn into and
 * disposed with their parent. Most tests build windows with MakeWindow and read pixels back from
 * RenderWindow or a saved PNG, comparing them with the toolkit's exported colour constants. The
 * recording helpers install on window or custom targets and log event kinds or command ids for
 * comparison afterwards.
 */
#include "standin/toolkit.h"
#include "standin/event_target.h"
#include "standin/toolkit/sheet_picture.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

namespace {

// Pixels hold alpha in the top byte, then red, green and blue: these are opaque red and opaque
// blue.
constexpr UInt32 kRed = 0xFFFF0000;
constexpr UInt32 kBlue = 0xFF0000FF;

// The default bounds are top 100, left 50, bottom 140, right 110, a 60 x 40 window at (50, 100). A
// failed create is reported through EXPECT, and the result may then be null.
WindowRef MakeWindow(Rect bounds = { 100, 50, 140, 110 }, WindowAttributes attributes = kWindowCompositingAttribute)
{
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(kFloatingWindowClass, attributes, &bounds, &window), noErr);
    return window;
}

struct Log {
    std::vector<EventKind> kinds;
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        static_cast<Log*>(data)->kinds.push_back(GetEventKind(event));
        // Returns not-handled, so recording never counts as handling the event.
        return eventNotHandledErr;
    }
};

TEST(Windows, ShowHideAndDisposeSendWindowEventsInOrder)
{
    WindowRef window = MakeWindow();
    Log log;
    const EventTypeSpec specs[] = { { kEventClassWindow, kEventWindowShowing }, { kEventClassWindow, kEventWindowShown },
        { kEventClassWindow, kEventWindowHiding }, { kEventClassWindow, kEventWindowHidden },
        { kEventClassWindow, kEventWindowClosed } };
    // Logs the five window kinds in the order they are sent.
    InstallEventHandler(GetWindowEventTarget(window), Log::Record, 5, specs, &log, nullptr);
    ShowWindow(window);
    ShowWindow(window); // already shown: nothing
    EXPECT_TRUE(IsWindowVisible(window));
    HideWindow(window);
    DisposeWindow(window);
    // Five entries for two shows, because the repeated ShowWindow sent none. Showing and shown
    // precede hiding and hidden, and closed comes from the dispose.
    EXPECT_EQ(log.kinds, (std::vector<EventKind> { 22, 24, 23, 25, 73 }));
    EXPECT_FALSE(IsValidWindowPtr(window));
}

TEST(Windows, SnapshotIsARealPngOfTheDrawnPixels)
{
    trelvo::test::TempEnvironment env;
    WindowRef window = MakeWindow();
    // Row-major 2 x 2: red across the top row, blue across the bottom row.
    const UInt32 pixels[] = { kRed, kRed, kBlue, kBlue };
    CGImageRef picture = standin::graphics::CreateImageFromPixels(2, 2, pixels);
    // The image view sits at (10, 5) in the window, so red lands at (10, 5) and (11, 5) and blue
    // at (10, 6) and (11, 6).
    ControlRef view = standin::toolkit::NewView(window, { 'appl', 'imag' }, CGRectMake(10, 5, 2, 2));
    HIImageViewSetImage(view, picture);
    CGImageRelease(picture);

    const auto path = (env.root() / "window.png").string();
    ASSERT_TRUE(standin::toolkit::SnapshotWindow(window, path.c_str()));
    CGImageRef decoded = standin::graphics::LoadPNGFile(path.c_str());
    ASSERT_NE(decoded, nullptr);
    // The file holds the whole 60 x 40 window, and pixels no view covers are a fully transparent
    // zero.
    EXPECT_EQ(CGImageGetWidth(decoded), 60u);
    EXPECT_EQ(CGImageGetHeight(decoded), 40u);
    EXPECT_EQ(standin::graphics::PixelAt(decoded, 10, 5), kRed) << "upright: red on top";
    EXPECT_EQ(standin::graphics::PixelAt(decoded, 11, 6), kBlue);
    EXPECT_EQ(standin::graphics::PixelAt(decoded, 0, 0), 0u);
    CGImageRelease(decoded);

    // The window's alpha is applied to its picture.
    SetWindowAlpha(window, 0.5);
    CGImageRef faded = standin::toolkit::RenderWindow(window);
    // Half alpha on an opaque pixel gives 0.5 × 255 = 127.5, so 128 within 1.
    EXPECT_NEAR(double(standin::graphics::PixelAt(faded, 10, 5) >> 24), 128.0, 1.0);
    CGImageRelease(faded);
    DisposeWindow(window);
}

TEST(Windows, SnapshotFolderGetsAPictureOnEveryShow)
{
    trelvo::test::TempEnvironment env;
    const auto folder = env.root() / "snapshots";
    std::filesystem::create_directories(folder);
    // Sets the variable for the whole process and unsets it after the shows, so later windows
    // write no snapshots.
    setenv("TRELVO_STANDIN_SNAPSHOTS", folder.c_str(), 1);
    WindowRef window = MakeWindow();
    SetWindowTitleWithCFString(window, CFSTR("Hud let"));
    ShowWindow(window);
    HideWindow(window);
    ShowWindow(window);
    unsetenv("TRELVO_STANDIN_SNAPSHOTS");
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Two shows make two files; the hide in between writes none. The title's space becomes an
    // underscore in the file-name prefix.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("Hud_let-", 0), 0u);
    DisposeWindow(window);
}

TEST(Windows, GroupsMoveAndHideTogetherAndScreensConstrain)
{
    WindowRef a = MakeWindow({ 100, 100, 200, 200 });
    WindowRef b = MakeWindow({ 300, 300, 350, 350 });
    WindowGroupRef group = nullptr;
    CreateWindowGroup(kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether | kWindowGroupAttrSharedActivation
            | kWindowGroupAttrHideOnCollapse,
        &group);
    SetWindowGroup(a, group);
    SetWindowGroup(b, group);
    // Both windows move by the same offset: a goes from (100, 100) to (110, 120), which is +10,
    // +20, so b goes from (300, 300) to (310, 320).
    MoveWindowStructure(a, 110, 120);
    Rect bounds;
    GetWindowBounds(b, kWindowStructureRgn, &bounds);
    EXPECT_EQ(bounds.left, 310);
    EXPECT_EQ(bounds.top, 320);
    ShowWindow(a);
    ShowWindow(b);
    // Hiding one window of the group hides the other as well.
    HideWindow(a);
    EXPECT_FALSE(IsWindowVisible(b));

    // A window left beyond every screen comes back onto the nearest one.
    MoveWindowStructure(a, 5000, -400);
    // a is 100 wide. The expected left of 1440 - 100 puts its right edge on the nearest screen's
    // right edge at 1440, with its top at 0.
    ConstrainWindowToScreen(a, kWindowStructureRgn, kWindowConstrainMoveRegardlessOfFit, nullptr, &bounds);
    EXPECT_EQ(bounds.left, 1440 - 100);
    EXPECT_EQ(bounds.top, 0);
    DisposeWindow(a);
    DisposeWindow(b);
    ReleaseWindowGroup(group);
}

// A group made the parent of another (as each added overlay does) moves the child's windows too.
TEST(Windows, NestedGroupsMoveTogether)
{
    const WindowGroupAttributes together = kWindowGroupAttrMoveTogether | kWindowGroupAttrHideOnCollapse;
    WindowRef main = MakeWindow({ 100, 100, 200, 200 });
    WindowRef first = MakeWindow({ 90, 90, 100, 100 });
    WindowRef second = MakeWindow({ 200, 200, 210, 210 });
    WindowGroupRef outer = nullptr;
    WindowGroupRef inner = nullptr;
    CreateWindowGroup(together, &outer);
    SetWindowGroup(main, outer);
    SetWindowGroup(first, outer);
    CreateWindowGroup(together, &inner);
    // inner becomes a child of outer. main then moves from outer into inner, so outer holds first
    // directly and second through inner.
    SetWindowGroupParent(inner, outer);
    SetWindowGroup(main, inner);
    SetWindowGroup(second, inner);
    ReleaseWindowGroup(outer); // the inner group keeps it
    // main moves by +10, +20, and both first (in outer) and second (in inner) follow by the same
    // amount.
    MoveWindowStructure(main, 110, 120);
    for (auto [window, left, top] : { std::tuple { first, 100, 110 }, std::tuple { second, 210, 220 } }) {
        Rect bounds;
        GetWindowBounds(window, kWindowStructureRgn, &bounds);
        EXPECT_EQ(bounds.left, left);
        EXPECT_EQ(bounds.top, top);
    }
    ShowWindow(main);
    ShowWindow(first);
    // Hiding main hides first too, across the nested groups.
    HideWindow(main);
    EXPECT_FALSE(IsWindowVisible(first));
    DisposeWindow(main);
    DisposeWindow(first);
    DisposeWindow(second);
    ReleaseWindowGroup(inner);
}

TEST(Windows, PropertiesAreTypedBytes)
{
    WindowRef window = MakeWindow();
    SInt32 value = 42, out = 0;
    // The value is stored as raw bytes of the given size under creator 'zul!' and tag 'prev'. A
    // tag never set is reported as not found.
    EXPECT_EQ(SetWindowProperty(window, 'zul!', 'prev', sizeof value, &value), noErr);
    EXPECT_EQ(GetWindowProperty(window, 'zul!', 'prev', sizeof out, nullptr, &out), noErr);
    EXPECT_EQ(out, 42);
    EXPECT_EQ(GetWindowProperty(window, 'zul!', 'none', sizeof out, nullptr, &out), errWindowPropertyNotFound);
    DisposeWindow(window);
}

}

namespace {

// Whether some pixel of the picture's row range has the colour.
bool ColourInRows(CGImageRef picture, UInt32 colour, std::size_t top, std::size_t bottom)
{
    // Scans rows from top up to but not including bottom, clipped to the picture height, across
    // every column, for an exact pixel match.
    for (std::size_t y = top; y < bottom && y < CGImageGetHeight(picture); ++y)
        for (std::size_t x = 0; x < CGImageGetWidth(picture); ++x)
            if (standin::graphics::PixelAt(picture, x, y) == colour)
                return true;
    return false;
}

TEST(Windows, AShowingSheetIsDrawnIntoItsParentsPictureUntilHidden)
{
    // The parent's content is 600 wide and 300 high.
    WindowRef parent = MakeWindow({ 100, 50, 400, 650 });
    ShowWindow(parent);
    AlertStdCFStringAlertParamRec params {};
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.cancelText = kAlertDefaultCancelText;
    params.cancelButton = kAlertStdAlertCancelButton;
    DialogRef sheet = nullptr;
    // The default parameters plus a cancel button, so the sheet shows two buttons.
    ASSERT_EQ(CreateStandardSheet(kAlertCautionAlert, CFSTR("Replace it?"), CFSTR("The other one goes."), &params,
                  nullptr, &sheet),
        noErr);
    CGImageRef before = standin::toolkit::RenderWindow(parent);
    // Before the sheet shows, no pixel in the parent's picture has the sheet background colour.
    EXPECT_FALSE(ColourInRows(before, standin::toolkit::kSheetBackgroundColour, 0, 300));
    CGImageRelease(before);

    ASSERT_EQ(ShowSheetWindow(GetDialogWindow(sheet), parent), noErr);
    CGImageRef shown = standin::toolkit::RenderWindow(parent);
    // Centred at the top: at most 420 wide in a 600-point window, so the margins stay clear.
    EXPECT_EQ(standin::graphics::PixelAt(shown, 300, 8), UInt32(standin::toolkit::kSheetBackgroundColour));
    // A sheet at most 420 wide, centred in 600, leaves at least (600 - 420) / 2 = 90 points on
    // each side, so x 60 is outside it; row 250 is below it.
    EXPECT_NE(standin::graphics::PixelAt(shown, 60, 8), UInt32(standin::toolkit::kSheetBackgroundColour));
    EXPECT_NE(standin::graphics::PixelAt(shown, 300, 250), UInt32(standin::toolkit::kSheetBackgroundColour));
    // Two buttons, the default one tinted, below the texts.
    EXPECT_TRUE(ColourInRows(shown, standin::toolkit::kSheetDefaultButtonColour, 40, 150));
    EXPECT_TRUE(ColourInRows(shown, standin::toolkit::kSheetButtonColour, 40, 150));
    // The message is drawn: dark pixels on the panel, right of the symbol.
    bool dark = false;
    // Looks for any pixel whose lowest byte, blue, is under 0x80 in the strip at the top, right of
    // the symbol.
    for (std::size_t x = 160; x < 400 && !dark; ++x)
        for (std::size_t y = 14; y < 34 && !dark; ++y)
            dark = (standin::graphics::PixelAt(shown, x, y) & 0xFF) < 0x80;
    EXPECT_TRUE(dark);
    CGImageRelease(shown);

    // Once hidden, the sheet no longer appears in the parent's render.
    HideSheetWindow(GetDialogWindow(sheet));
    CGImageRef hidden = standin::toolkit::RenderWindow(parent);
    EXPECT_FALSE(ColourInRows(hidden, standin::toolkit::kSheetBackgroundColour, 0, 300));
    CGImageRelease(hidden);
    DisposeDialog(sheet);
    DisposeWindow(parent);
}

// What the sheet's buttons or its parent's going sent, by target.
struct Commands {
    std::vector<UInt32> ids;
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        HICommand command {};
        // Reads the HICommand from the direct-object parameter and records its command id.
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        static_cast<Commands*>(data)->ids.push_back(command.commandID);
        return noErr;
    }
};

TEST(Windows, ASheetGoesWithItsParentAnsweringCancelOnlyToATargetItWasGiven)
{
    // Runs the same scenario with and without a notify target, each pass with its own parent,
    // handlers and target.
    for (const bool withTarget : { true, false }) {
        SCOPED_TRACE(withTarget ? "with a notify target" : "without");
        WindowRef parent = MakeWindow({ 100, 50, 400, 650 });
        ShowWindow(parent);
        const EventTypeSpec process { kEventClassCommand, kEventCommandProcess };
        Commands toParent;
        InstallEventHandler(GetWindowEventTarget(parent), Commands::Record, 1, &process, &toParent, nullptr);
        Commands toNotify;
        // A fresh custom event target, owned by the handle for one pass of the loop.
        standin::events::TargetHandle notify = standin::events::NewTarget();
        InstallEventHandler(notify.get(), Commands::Record, 1, &process, &toNotify, nullptr);
        DialogRef sheet = nullptr;
        ASSERT_EQ(CreateStandardSheet(kAlertNoteAlert, CFSTR("Go on?"), nullptr, nullptr,
                      withTarget ? notify.get() : nullptr, &sheet),
            noErr);
        ASSERT_EQ(ShowSheetWindow(GetDialogWindow(sheet), parent), noErr);

        // Disposing the parent takes the sheet with it. Only a sheet given a target sends
        // kHICommandCancel there, and the parent is sent nothing. The sheet's window is gone, and
        // no showing sheet is left to press.
        DisposeWindow(parent);
        EXPECT_EQ(toNotify.ids, withTarget ? std::vector<UInt32> { kHICommandCancel } : std::vector<UInt32> {});
        EXPECT_TRUE(toParent.ids.empty());
        EXPECT_EQ(GetDialogWindow(sheet), nullptr) << "disposed";
        EXPECT_FALSE(standin::toolkit::PressShowingSheetButton(kHICommandOK));
    }
}

}

/*
 * Exercises window ordering, hit testing, routing of posted input to windows and controls,
 * keyboard focus, typing into edit fields, click focusing, screen-refresh callbacks and root
 * controls. FocusTest makes windows through Make and keeps them, so its destructor can clear the
 * user focus, dispose every window and drain the queue. Posted input is only delivered by
 * RunUntilIdle, so each test posts, drains, and then checks what its handlers recorded. Seen and
 * Refreshed are recorders handed to callbacks as their user data.
 */
#include "standin/cf/string.h"
#include "standin/input_routing.h"
#include "standin/screen_refresh.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Windows made here are disposed when the test ends.
class FocusTest : public ::testing::Test {
protected:
    // Shows the window unless asked not to, so tests can check that hidden windows are skipped. It
    // uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    WindowRef Make(WindowClass windowClass, Rect bounds, bool show = true)
    {
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &window), noErr);
        if (show)
            ShowWindow(window);
        // Every window made here is recorded so the destructor disposes it even when a check
        // fails.
        windows.push_back(window);
        return window;
    }
    // Focus is cleared before the windows go, and the final drain delivers whatever the disposals
    // queued before the next test starts.
    ~FocusTest() override
    {
        SetUserFocusWindow(nullptr);
        for (WindowRef window : windows)
            DisposeWindow(window);
        standin::events::RunUntilIdle();
    }
    // Tests that call CreateNewWindow directly push their windows here too, so those are disposed
    // as well.
    std::vector<WindowRef> windows;
};

// Records event kinds in arrival order. Record returns noErr, which marks the event handled, so no
// later handler sees it.
struct Seen {
    std::vector<EventKind> kinds;
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        static_cast<Seen*>(data)->kinds.push_back(GetEventKind(event));
        return noErr;
    }
};

TEST_F(FocusTest, FrontNonFloatingWindowSkipsFloatingOnesAndHiddenOnes)
{
    // The document window is made first, then a hidden document window, then a floating one. The
    // front non-floating answer must skip the last two and fall back to the first.
    WindowRef document = Make(kDocumentWindowClass, {100, 100, 300, 400});
    Make(kDocumentWindowClass, {100, 100, 300, 400}, false);
    Make(kFloatingWindowClass, {0, 0, 31, 800});
    EXPECT_EQ(FrontNonFloatingWindow(), document);
    EXPECT_EQ(ActiveNonFloatingWindow(), document);
    EXPECT_EQ(GetUserFocusWindow(), document);
    // A movable modal made later is a non-floating window in front of the document, so it becomes
    // the answer.
    WindowRef modal = Make(kMovableModalWindowClass, {150, 150, 200, 300});
    EXPECT_EQ(FrontNonFloatingWindow(), modal);
}

TEST_F(FocusTest, FindWindowAnswersTheFrontVisibleWindowTheMenuBarOrTheDesk)
{
    // Rect is {top, left, bottom, right} and Point is {v, h}. The back window covers v 100 to 300
    // and h 100 to 400; the floating window covers v 150 to 200 and h 150 to 200.
    WindowRef back = Make(kDocumentWindowClass, {100, 100, 300, 400});
    WindowRef front = Make(kFloatingWindowClass, {150, 150, 200, 200});
    WindowRef found = nullptr;
    // Point {160, 160} lies inside both windows, and the floating window in front wins.
    EXPECT_EQ(FindWindow(Point {160, 160}, &found), inContent);
    EXPECT_EQ(found, front);
    // Point {250, 350} lies only inside the back window.
    EXPECT_EQ(FindWindow(Point {250, 350}, &found), inContent);
    EXPECT_EQ(found, back);
    EXPECT_EQ(FindWindow(Point {300, 350}, &found), inDesk); // half-open: the bottom edge is outside
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindWindow(Point {10, 10}, &found), inMenuBar);
    HideMenuBar();
    // With the menu bar hidden, the same point falls to the desk. ShowMenuBar restores the bar for
    // later tests.
    EXPECT_EQ(FindWindow(Point {10, 10}, &found), inDesk);
    ShowMenuBar();
}

TEST_F(FocusTest, UserInputIsRoutedToTheWindowUnderThePointAndTheFocusedControl)
{
    // The window's content starts at global v 100, h 100. The field lies at x 10 to 60 and y 10 to
    // 30 inside it.
    WindowRef window = Make(kFloatingWindowClass, {100, 100, 200, 300});
    ControlRef field = standin::toolkit::NewView(window, {kControlKindSignatureApple, kControlKindUserPane},
        CGRectMake(10, 10, 50, 20));
    Seen atWindow, atField, atApplication;
    const EventTypeSpec mouse[] {{kEventClassMouse, kEventMouseDown}};
    const EventTypeSpec keys[] {{kEventClassKeyboard, kEventRawKeyDown}};
    const EventTypeSpec click[] {{kEventClassControl, kEventControlClick}};
    EventHandlerRef seeAll = nullptr;
    InstallEventHandler(GetWindowEventTarget(window), Seen::Record, 1, mouse, &atWindow, nullptr);
    InstallEventHandler(GetControlEventTarget(field), Seen::Record, 1, keys, &atField, nullptr);
    InstallEventHandler(GetControlEventTarget(field), Seen::Record, 1, click, &atField, nullptr);
    // A handler installed later on the application target sees input first and passes it on.
    auto passOn = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        static_cast<Seen*>(data)->kinds.push_back(GetEventKind(event));
        return eventNotHandledErr;
    };
    const EventTypeSpec both[] {{kEventClassMouse, kEventMouseDown}, {kEventClassKeyboard, kEventRawKeyDown}};
    InstallApplicationEventHandler(passOn, 2, both, &atApplication, &seeAll);

    // Point {115, 215} is window-local x 115, y 15, which is right of the field. The window's
    // handler takes the mouse-down, and the click never reaches the field.
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {115, 215}});
    standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyDown, 20, '3'});
    standin::events::RunUntilIdle();
    EXPECT_EQ(atWindow.kinds, std::vector<EventKind> {kEventMouseDown});
    EXPECT_TRUE(atField.kinds.empty()); // the window took the mouse; the field has no focus yet
    // The application handler returns eventNotHandledErr, so it sees both the mouse and the key
    // without stopping either one.
    EXPECT_EQ(atApplication.kinds.size(), 2u);

    // With the application handler gone, its count stays at two for the rest of the test.
    RemoveEventHandler(seeAll);
    SetUserFocusWindow(window);
    // The window must hold the user focus and the field the keyboard focus before a raw key is
    // routed to the field.
    ASSERT_EQ(SetKeyboardFocus(window, field, 1), noErr);
    ControlRef focused = nullptr;
    GetKeyboardFocus(window, &focused);
    EXPECT_EQ(focused, field);
    standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyDown, 20, '3'});
    standin::events::RunUntilIdle();
    // Only the second key arrives. The first was posted before the field had focus.
    EXPECT_EQ(atField.kinds, std::vector<EventKind> {kEventRawKeyDown});
    ClearKeyboardFocus(window);
    GetKeyboardFocus(window, &focused);
    EXPECT_EQ(focused, nullptr);
}

TEST_F(FocusTest, KeysNoHandlerTookTypeIntoTheFocusedEditField)
{
    // The window spans v 100 to 200 and h 100 to 300. The field starts with the text "x".
    WindowRef window = Make(kDocumentWindowClass, {100, 100, 200, 300});
    const Rect bounds {10, 10, 30, 150};
    ControlRef field = nullptr;
    ASSERT_EQ(CreateEditUnicodeTextControl(window, &bounds, CFSTR("x"), false, nullptr, &field), noErr);
    // The field's own handler keeps "!" for itself.
    InstallEventHandler(GetControlEventTarget(field),
        [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
            char code = 0;
            GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &code);
            // Returning noErr for '!' consumes that key at the raw-key stage, so it is neither
            // typed nor turned into text input.
            return code == '!' ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
        },
        1, std::array {EventTypeSpec {kEventClassKeyboard, kEventRawKeyDown}}.data(), nullptr, nullptr);
    // Posts every code and then drains once, so the keys are delivered in order within a single
    // run.
    const auto type = [](std::initializer_list<char> codes) {
        for (char code : codes)
            standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyDown, 0, code});
        standin::events::RunUntilIdle();
    };
    // Copies the field's title and converts it to UTF-8. The copy is owned by the caller and
    // released here.
    const auto text = [&] {
        CFStringRef title = nullptr;
        CopyControlTitleAsCFString(field, &title);
        const std::string utf8 = standin::cf::ToUtf8(title);
        CFRelease(title);
        return utf8;
    };
    // The keys the raw-key handler left reach the window as text input; "#" is taken there.
    std::u16string seen;
    // Appends each text-input unit to `seen` and consumes only '#'. The other units are passed on
    // so the field can type them.
    InstallEventHandler(GetWindowEventTarget(window),
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            UniChar unit = 0;
            GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof unit, nullptr, &unit);
            *static_cast<std::u16string*>(data) += char16_t(unit);
            return unit == u'#' ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
        },
        1, std::array {EventTypeSpec {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}}.data(), &seen, nullptr);
    // This 'a' reaches neither the field nor the window's text-input handler, since `seen` below
    // does not begin with an extra 'a'.
    type({'a'});
    EXPECT_EQ(text(), "x") << "a field without the keyboard focus takes no keys";

    SetUserFocusWindow(window);
    ASSERT_EQ(SetKeyboardFocus(window, field, 1), noErr);
    // Delete takes the last character back; a key that types no character and a key a handler took
    // leave the text alone. A key's byte is in the keyboard script's encoding.
    type({'a', 'b', 0x08, 'c', '!', '#', 0x1C, ' ', 'Z', char(0x8E)});
    // Trace from "x": 'a' and 'b' give "xab", delete gives "xa", 'c' gives "xac". '!' and '#' are
    // taken by handlers and 0x1C types nothing, then ' ' and 'Z' give "xac Z", and the last byte
    // adds é.
    EXPECT_EQ(text(), "xac Z\u00e9");
    // '!' is missing because it was taken at the raw-key stage. '#' appears because the window's
    // handler saw it before consuming it.
    EXPECT_EQ(seen, u"ab\bc#\x1c Z\u00e9");
    // A disabled field takes no key.
    DisableControl(field);
    type({'q'});
    EnableControl(field);
    EXPECT_EQ(text(), "xac Z\u00e9");
    // Seven deletes against six characters: the text becomes empty, and the extra delete on empty
    // text leaves it empty.
    type({0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08});
    EXPECT_EQ(text(), "");
}

// A click in an edit field gives it the keys; a click anywhere else in the window takes them away.
TEST_F(FocusTest, AClickInAnEnabledEditFieldFocusesItAndAClickElsewhereUnfocusesIt)
{
    // The field lies at x 10 to 150 and y 10 to 30 in the window, whose content starts at global v
    // 100, h 100.
    WindowRef window = Make(kDocumentWindowClass, {100, 100, 200, 300});
    const Rect bounds {10, 10, 30, 150};
    ControlRef field = nullptr;
    ASSERT_EQ(CreateEditUnicodeTextControl(window, &bounds, CFSTR(""), false, nullptr, &field), noErr);
    const auto focused = [window] {
        ControlRef control = nullptr;
        GetKeyboardFocus(window, &control);
        return control;
    };
    const auto click = [window](CGFloat x, CGFloat y) {
        // The queued release sits at the global point of the press (v = 100 + y, h = 100 + x), so
        // the press ends there without a drag.
        standin::toolkit::QueueMouseSteps({{kMouseTrackingMouseUp, Point {SInt16(100 + y), SInt16(100 + x)}}});
        standin::toolkit::ClickInWindow(window, CGPointMake(x, y));
        standin::toolkit::ClearMouseSteps();
    };
    // Point (20, 20) is inside the field. (20, 70) is in the window but below the field.
    click(20, 20);
    EXPECT_EQ(focused(), field);
    click(20, 70);
    EXPECT_EQ(focused(), nullptr);
    // Once disabled, the field does not take focus from a click that landed inside it.
    DisableControl(field);
    click(20, 20);
    EXPECT_EQ(focused(), nullptr);
}

TEST_F(FocusTest, AMouseDownNobodyTookClicksTheControlThere)
{
    WindowRef window = Make(kFloatingWindowClass, {100, 100, 200, 300});
    ControlRef field = standin::toolkit::NewView(window, {kControlKindSignatureApple, kControlKindUserPane},
        CGRectMake(10, 10, 50, 20));
    Seen atField;
    const EventTypeSpec click[] {{kEventClassControl, kEventControlClick}};
    InstallEventHandler(GetControlEventTarget(field), Seen::Record, 1, click, &atField, nullptr);
    // Point {115, 115} is window-local (15, 15), which lies inside the field. No handler takes the
    // mouse-down, so the control there receives a click event.
    EXPECT_EQ(standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {115, 115}}), noErr);
    standin::events::RunUntilIdle();
    EXPECT_EQ(atField.kinds, std::vector<EventKind> {kEventControlClick});
    // PostUserInput rejects this kind with paramErr rather than queueing it.
    EXPECT_EQ(standin::events::PostUserInput(standin::events::MouseInput {EventKind(4), Point {115, 115}}), paramErr);
}

// assign replaces the list on each call, so only the most recent refresh is kept.
struct Refreshed {
    std::vector<CGRect> rects;
    static void Record(CGRectCount count, const CGRect* rects, void* data)
    {
        static_cast<Refreshed*>(data)->rects.assign(rects, rects + count);
    }
};

TEST_F(FocusTest, RefreshCallbacksGetTheRedrawnRectanglesInGlobalCoordinatesOnceUpdatesResume)
{
    // The window spans global v 22 to 53 and h 0 to 1024.
    WindowRef window = Make(kFloatingWindowClass, {22, 0, 53, 1024});
    // Draining the window's first draw before registering keeps that draw out of the recorded
    // rectangles.
    standin::events::RunUntilIdle();
    Refreshed refreshed;
    ASSERT_EQ(CGRegisterScreenRefreshCallback(Refreshed::Record, &refreshed), kCGErrorSuccess);
    // While screen updates are disabled, invalidation produces neither a redraw nor a callback.
    DisableScreenUpdates();
    // In window coordinates: top 0, left 70, bottom 31, right 150.
    const Rect preview {0, 70, 31, 150};
    InvalWindowRect(window, &preview);
    standin::events::RunUntilIdle();
    EXPECT_TRUE(refreshed.rects.empty());
    const unsigned draws = standin::toolkit::DrawCount(window);
    // Re-enabling updates lets the queued invalidation draw once and report its rectangle.
    EnableScreenUpdates();
    standin::events::RunUntilIdle();
    EXPECT_EQ(standin::toolkit::DrawCount(window), draws + 1);
    ASSERT_EQ(refreshed.rects.size(), 1u);
    // Shifted by the window's origin, the rectangle becomes x 70, y 22, width 80 (150 − 70),
    // height 31.
    EXPECT_TRUE(CGRectEqualToRect(refreshed.rects[0], CGRectMake(70, 22, 80, 31)));
    // A redraw without a rectangle reports the whole window.
    HIViewSetNeedsDisplay(HIViewGetRoot(window), true);
    standin::events::RunUntilIdle();
    ASSERT_EQ(refreshed.rects.size(), 1u);
    // The whole window is x 0, y 22, width 1024 and height 31 in global coordinates.
    EXPECT_TRUE(CGRectEqualToRect(refreshed.rects[0], CGRectMake(0, 22, 1024, 31)));
    CGUnregisterScreenRefreshCallback(Refreshed::Record, &refreshed);
    // Unregistering with the same function and data pair leaves no callbacks registered.
    EXPECT_EQ(standin::graphics::ScreenRefreshCallbackCount(), 0u);
}

TEST_F(FocusTest, ControlsOfAWindowWithoutCompositingSitInItsRootControl)
{
    // Made without the compositing attribute, so the window has a root control that new views are
    // added under.
    WindowRef plain = Make(kFloatingWindowClass, {0, 0, 31, 400});
    ControlRef field = standin::toolkit::NewView(plain, {kControlKindSignatureApple, kControlKindUserPane},
        CGRectMake(10, 4, 50, 22));
    ControlRef root = nullptr;
    ASSERT_EQ(GetRootControl(plain, &root), noErr);
    EXPECT_EQ(HIViewGetFirstSubview(root), field);
    WindowRef composited = nullptr;
    Rect bounds {0, 0, 31, 400};
    // Made directly rather than through Make, so it is pushed onto `windows` by hand for disposal.
    // With compositing, the root control is the window's root view.
    CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &composited);
    windows.push_back(composited);
    GetRootControl(composited, &root);
    EXPECT_EQ(root, HIViewGetRoot(composited));
}

}

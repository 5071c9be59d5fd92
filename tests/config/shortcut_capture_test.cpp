// Typing a menu's keyboard shortcut into the field over its hot-key cell, with real key, mouse and
// application events and the messages read back from the stand-in command server.

#include "hot_key_fixture.h"

#include <standin/toolkit/theme.h>

namespace {

using namespace hotkeys_test;

class ShortcutCapture : public HotKeyFixture {
protected:
    void Start(TestMenu& menu, bool suspended = false)
    {
        // The field being replaced still uses the old handler until the new capture has started.
        auto next = std::make_unique<CaptureKeys>(menu);
        const bool started = orbimenu::StartEditingShortcut(list, kRowA, menu.HotKeyText(), *next, suspended);
        keys = std::move(next);
        // Asserted only after the move, so `keys` holds the handler even when the start fails and
        // the test stops here.
        ASSERT_TRUE(started);
    }
    // Posts a raw key-down with the character defaulting to 0, so the key's text in the shortcut
    // must come from the key code. For example, code 0 yields "A" in the first test.
    void Press(UInt32 keyCode, UInt32 modifiers, char character = 0)
    {
        ASSERT_EQ(standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyDown, keyCode, character,
                      modifiers}),
            noErr);
        // Draining the queue means every check after Press sees the capture's whole reaction to
        // the key, including any sheet it opened.
        standin::events::RunUntilIdle();
    }
    void Mouse(EventKind kind, Point global)
    {
        // The point is in screen coordinates, which is why the tests build it from FieldCentre or
        // the window's content bounds.
        standin::events::MouseInput input {kind, global};
        ASSERT_EQ(standin::events::PostUserInput(input), noErr);
        standin::events::RunUntilIdle();
    }
    // The field's centre on the screen.
    Point FieldCentre() const
    {
        // The field's frame is relative to the list; converting to the window root and adding the
        // content region's origin gives screen coordinates.
        HIRect frame {};
        HIViewGetFrame(orbimenu::sEditField()->GetSysView(), &frame);
        HIViewConvertRect(&frame, list, nullptr);
        Rect bounds {};
        GetWindowBounds(window, kWindowContentRgn, &bounds);
        // Point is vertical first. With content top 100 and left 200, and a frame at (50, 20) of
        // size 80 by 16, the result is {128, 290}.
        return Point {SInt16(bounds.top + frame.origin.y + frame.size.height / 2),
            SInt16(bounds.left + frame.origin.x + frame.size.width / 2)};
    }

    // Owns the handler for the current capture; each Start replaces it.
    std::unique_ptr<CaptureKeys> keys;
};

TEST_F(ShortcutCapture, KeysWithAModifierBecomeTheShortcut)
{
    // Each case gives the key code and modifiers to press, the expected hot-key text, and the key,
    // modifier and virtual key the record must then hold.
    struct Case {
        UInt32 keyCode, modifiers;
        std::wstring text, key, modifier, virtualKey;
    } const cases[] = {
        {0, kCmd | kOpt, Glyphs(kCmd | kOpt) + L"A", L"A", L"command+option", L"0"},
        {36, kCtl, Glyphs(kCtl) + L"\u23CE", L"\u23CE", L"control", L"36"},
        {76, kCmd, Glyphs(kCmd) + L"\u2324", L"\u2324", L"command", L"76"},
        {49, kCmd, Glyphs(kCmd) + L" ", L" ", L"command", L"49"},
        {48, kCtl | kShift, Glyphs(kCtl | kShift) + L"\t", L"\t", L"control+shift", L"48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        auto record = Record();
        auto menu = Menu("Tools", record.get());
        // hotk.count is compared with its value before the press because it keeps growing across
        // the cases.
        const int before = hotk.count;
        Start(*menu);
        Press(c.keyCode, c.modifiers);
        EXPECT_EQ(W(menu->HotKeyText()), c.text);
        // An assigned shortcut sets the pop-up to item 1; clearing one sets it back to 0.
        EXPECT_EQ(menu->PopUpItem(), 1);
        EXPECT_EQ(record->get_Key(), c.key);
        EXPECT_EQ(record->get_Device(), L"keyboard");
        EXPECT_EQ(record->get_Modifier(), c.modifier);
        EXPECT_EQ(record->get_VirtualKey(), c.virtualKey);
        EXPECT_EQ(record->get_Menu(), L"Tools");
        // The mapping is keyed by the menu's hot-key text and leads back to this menu.
        EXPECT_EQ(orbimenuMenu::sMenuMappings()[menu->HotKeyText()], menu.get());
        EXPECT_EQ(hotk.count, before + 1);
        // A valid key ends the capture and removes the field.
        EXPECT_FALSE(orbimenu::sEditField());
    }
    // A click start and a key end each capture: suspended and restored once per key.
    std::vector<std::string> expected;
    // With five cases this expects ten messages, kDisable and kEnable alternating.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected.push_back(kDisable);
        expected.push_back(kEnable);
    }
    EXPECT_EQ(Messages(), expected);
}

TEST_F(ShortcutCapture, AKeyWithoutCommandOptionOrControlWarnsAndTheCaptureGoesOn)
{
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    Start(*menu);
    // Counted before the key so that only the sheet raised by this press is checked.
    const std::size_t sheets = standin::toolkit::SheetsShown().size();
    // Shift is not one of command, option or control, so the key is refused.
    Press(0, kShift);
    ASSERT_EQ(standin::toolkit::SheetsShown().size(), sheets + 1);
    EXPECT_EQ(LastSheet()->type, kAlertNoteAlert);
    EXPECT_EQ(Text(LastSheet()->error), L"A keyboard shortcut needs the command, option or control key.");
    EXPECT_TRUE(orbimenu::sEditField());
    EXPECT_EQ(W(menu->HotKeyText()), kNoHotKey);
    // The hot keys stay suspended: no kEnable follows while the field is still open.
    EXPECT_EQ(Messages(), std::vector<std::string> {kDisable});
    // Dismissing the note lets the same capture take the next key, which then succeeds.
    ASSERT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
    Press(0, kCmd);
    EXPECT_EQ(W(menu->HotKeyText()), Glyphs(kCmd) + L"A");
    EXPECT_EQ(Messages(), (std::vector<std::string> {kDisable, kEnable}));
}

TEST_F(ShortcutCapture, EscapeChangesNothingAndBackspaceClearsTheHotKey)
{
    // The arguments fill key, device, modifier and virtual key in the order the first test reads
    // them, giving Tools a command+K hot key on code 40.
    auto record = Record(L"K", L"keyboard", L"command", L"40");
    auto menu = Menu("Tools", record.get());
    ASSERT_EQ(W(menu->HotKeyText()), Glyphs(kCmd) + L"K");
    // Started suspended, so no kDisable is sent, but ending the capture still sends kEnable.
    Start(*menu, true);
    // Code 53 with no modifier ends the capture and keeps the existing hot key.
    Press(53, 0);
    EXPECT_FALSE(orbimenu::sEditField());
    EXPECT_EQ(W(menu->HotKeyText()), Glyphs(kCmd) + L"K");
    EXPECT_EQ(hotk.count, 0);
    EXPECT_EQ(Messages(), std::vector<std::string> {kEnable});

    Start(*menu, true);
    // Code 51 with no modifier clears the hot key: it empties the text and record, resets the
    // pop-up and drops the mapping.
    Press(51, 0);
    EXPECT_FALSE(orbimenu::sEditField());
    EXPECT_EQ(W(menu->HotKeyText()), L"");
    EXPECT_EQ(menu->PopUpItem(), 0);
    EXPECT_EQ(record->get_Key(), L"");
    EXPECT_EQ(record->get_Device(), L"");
    EXPECT_EQ(orbimenuMenu::sMenuMappings().count(CFText(Glyphs(kCmd) + L"K")), 0u);
    EXPECT_EQ(hotk.count, 1);
    // Each of the two captures ends with one kEnable.
    EXPECT_EQ(Messages(), (std::vector<std::string> {kEnable, kEnable}));
}

TEST_F(ShortcutCapture, TheMenusOwnCombinationEndsTheCaptureWithNoCommand)
{
    auto record = Record(L"K", L"keyboard", L"command", L"40");
    auto menu = Menu("Tools", record.get());
    Start(*menu, true);
    // Pressing the combination the menu already holds ends the capture without counting on hotk.
    Press(40, kCmd);
    EXPECT_FALSE(orbimenu::sEditField());
    EXPECT_EQ(hotk.count, 0);
    EXPECT_EQ(Messages(), std::vector<std::string> {kEnable});
}

TEST_F(ShortcutCapture, AnotherMenusCombinationEndsTheCaptureBeforeTheSheetIsAnswered)
{
    // Other holds command+K and Tools has no hot key, so pressing command+K for Tools is a
    // conflict.
    auto otherRecord = Record(L"K", L"keyboard", L"command", L"40");
    auto other = Menu("Other", otherRecord.get());
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    const std::wstring commandK = Glyphs(kCmd) + L"K";

    // Cancel is answered first. The second pass still finds Tools without a hot key, so only the
    // OK answer moves command+K.
    for (const UInt32 answer : {kHICommandCancel, kHICommandOK}) {
        SCOPED_TRACE(answer);
        Start(*menu, true);
        const std::size_t beeps = standin::BeepCount();
        // The capture ends and beeps before the conflict sheet is answered.
        Press(40, kCmd);
        EXPECT_FALSE(orbimenu::sEditField());
        EXPECT_EQ(standin::BeepCount(), beeps + 1);
        ASSERT_NE(LastSheet(), nullptr);
        EXPECT_EQ(LastSheet()->type, kAlertCautionAlert);
        EXPECT_EQ(Text(LastSheet()->error), L"The hot key " + commandK + L" already opens the menu \"Other\".");
        EXPECT_EQ(Text(LastSheet()->explanation),
            L"Assign it to \"Tools\" instead? The other menu then has no hot key.");
        EXPECT_EQ(Text(LastSheet()->defaultButton.text), L"Reassign");
        EXPECT_TRUE(LastSheet()->cancelButton.shown);
        EXPECT_TRUE(LastSheet()->cancelButton.systemText);
        EXPECT_FALSE(LastSheet()->movable);
        // Restored while the sheet waits for its answer.
        EXPECT_EQ(Messages().back(), kEnable);
        EXPECT_EQ(W(menu->HotKeyText()), kNoHotKey);
        ASSERT_TRUE(standin::toolkit::PressSheetButton(window, answer));
        standin::events::RunUntilIdle();
    }
    // hotk.count is 1 after both answers, so the Cancel answer sent nothing.
    EXPECT_EQ(W(menu->HotKeyText()), commandK);
    EXPECT_EQ(record->get_Key(), L"K");
    EXPECT_EQ(W(other->HotKeyText()), L"");
    EXPECT_EQ(otherRecord->get_Key(), L"");
    EXPECT_EQ(orbimenuMenu::sMenuMappings()[CFText(commandK)], menu.get());
    EXPECT_EQ(hotk.count, 1);
}

TEST_F(ShortcutCapture, AReservedCombinationShowsTheNoteAndChangesNothing)
{
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    Start(*menu, true);
    // Command with code 15 is refused as reserved. The sheet names it by its glyphs.
    Press(15, kCmd);
    ASSERT_NE(LastSheet(), nullptr);
    EXPECT_EQ(LastSheet()->type, kAlertNoteAlert);
    EXPECT_EQ(Text(LastSheet()->error), L"The hot key " + Glyphs(kCmd) + L"R is reserved and cannot be assigned.");
    // Answering the note leaves the text, record and hotk.count unchanged.
    EXPECT_TRUE(standin::toolkit::PressSheetButton(window, kHICommandOK));
    EXPECT_EQ(W(menu->HotKeyText()), kNoHotKey);
    EXPECT_EQ(record->get_Key(), L"");
    EXPECT_EQ(hotk.count, 0);
}

TEST_F(ShortcutCapture, AClickInsideTheFieldKeepsTheCaptureAndOneOutsideEndsIt)
{
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    Start(*menu);
    const Point inside = FieldCentre();
    Mouse(kEventMouseDown, inside);
    EXPECT_TRUE(orbimenu::sEditField());
    Rect bounds {};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    // Any point 40 down and 60 right of the content origin is taken to lie outside the field.
    Mouse(kEventMouseDown, Point {SInt16(bounds.top + 40), SInt16(bounds.left + 60)});
    EXPECT_FALSE(orbimenu::sEditField());
    EXPECT_EQ(Messages(), (std::vector<std::string> {kDisable, kEnable}));
}

TEST_F(ShortcutCapture, TheWheelAndTheLossOfFrontRestoreHotKeysEveryTime)
{
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    Start(*menu);
    standin::events::MouseInput wheel {kEventMouseWheelMoved, Point {5, 5}};
    // The wheel event alone ends the capture; no click or key is needed.
    wheel.wheelDelta = 1;
    ASSERT_EQ(standin::events::PostUserInput(wheel), noErr);
    standin::events::RunUntilIdle();
    EXPECT_FALSE(orbimenu::sEditField());
    // No capture runs now; each event sends the message all the same.
    ASSERT_EQ(standin::events::PostUserInput(wheel), noErr);
    standin::events::RunUntilIdle();
    EventRef deactivated = nullptr;
    // Deactivation is sent straight to the application target, so it is handled before
    // SendEventToEventTarget returns and no queue draining is needed.
    CreateEvent(nullptr, kEventClassApplication, kEventAppDeactivated, 0, 0, &deactivated);
    SendEventToEventTarget(deactivated, GetApplicationEventTarget());
    ReleaseEvent(deactivated);
    // The start gives one kDisable, then the first wheel, the second wheel and the deactivation
    // each give one kEnable.
    EXPECT_EQ(Messages(), (std::vector<std::string> {kDisable, kEnable, kEnable, kEnable}));
}

TEST_F(ShortcutCapture, WithoutAKeyboardLayoutAKeyBeepsAndEndsTheCapture)
{
    // Both the reported layout and the one the capture code already holds are cleared, so no
    // earlier layout can be reused.
    standin::events::SetKeyboardLayoutPresent(false);
    orbimenu::detail::ForgetKeyboardLayout();
    auto record = Record();
    auto menu = Menu("Tools", record.get());
    Start(*menu);
    const unsigned beeps = standin::BeepCount();
    // With no layout the key cannot be turned into text, so the capture beeps and ends with the
    // hot key unchanged.
    Press(0, kCmd);
    EXPECT_EQ(standin::BeepCount(), beeps + 1);
    EXPECT_FALSE(orbimenu::sEditField());
    EXPECT_EQ(W(menu->HotKeyText()), kNoHotKey);
    EXPECT_EQ(Messages(), (std::vector<std::string> {kDisable, kEnable}));
}

TEST_F(ShortcutCapture, TheFieldSitsOverTheCellWithTheTextSelectedAndTheFocus)
{
    auto record = Record(L"K", L"keyboard", L"command", L"40");
    auto menu = Menu("Tools", record.get());
    Start(*menu, true);
    ControlRef field = orbimenu::sEditField()->GetSysView();
    EXPECT_EQ(HIViewGetSuperview(field), list);
    Rect cell {};
    // The cell is the hot-key column of kRowA, in list coordinates like the field's frame.
    ASSERT_EQ(GetDataBrowserItemPartBounds(list, kRowA, 'hotk', '----', &cell), noErr);
    SInt32 outset = 0;
    GetThemeMetric(kThemeMetricEditTextFrameOutset, &outset);
    ASSERT_GT(outset, 0);
    HIRect frame {};
    HIViewGetFrame(field, &frame);
    EXPECT_EQ(frame.origin.x, cell.left + outset);
    EXPECT_EQ(frame.origin.y, cell.top + outset);
    // The field is inset by the theme outset on each side and is 10 narrower still. A 100-wide
    // cell with outset 3 gives a width of 84.
    EXPECT_EQ(frame.size.width, cell.right - cell.left - 2 * outset - 10);
    EXPECT_EQ(frame.size.height, cell.bottom - cell.top - 2 * outset);
    CFStringRef text = nullptr;
    CopyControlTitleAsCFString(field, &text);
    EXPECT_EQ(W(PPx::CFString(text, PPx::retain_No)), Glyphs(kCmd) + L"K");
    ControlEditTextSelectionRec selection {};
    GetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    EXPECT_EQ(selection.selStart, 0);
    // A selection from 0 to 32767 covers the whole title, so the first key typed replaces the
    // shown shortcut.
    EXPECT_EQ(selection.selEnd, 32767);
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    // The field holds the window's keyboard focus, so key-downs reach it.
    EXPECT_EQ(focus, field);
    // A second capture replaces the field without restoring the hot keys.
    Start(*menu, true);
    EXPECT_TRUE(orbimenu::sEditField());
    EXPECT_TRUE(Messages().empty());
}

}

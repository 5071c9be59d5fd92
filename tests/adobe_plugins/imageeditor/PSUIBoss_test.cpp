/*
 * Exercises PSUIBoss, the singleton that works the host's options bar and brush panel by posting
 * marked clicks and keystrokes, against an in-process host on a virtual clock. Each test starts a
 * read, write or classification, advances time with RunFor, and compares the recorded event lines,
 * the host's option values and the pasteboard. A read leaves its text on the clipboard until
 * CopyClipboardData takes it and puts the user's clipboard back. TearDown cancels anything left
 * running and then checks the shared invariants: not busy, user events allowed again, and screen
 * updates re-enabled.
 */
#include "PSUIBoss.h"
#include "ToolbarActivation.h"

#include "standin/input_routing.h"
#include "standin/pasteboard.h"
#include "standin/screen_refresh.h"
#include "standin/suitehost/host_windows.h"
#include "suitehost/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;
using host::BarControl;
using trl::PSUIBoss;

// Every mouse and key event as the dispatcher sees it, with the virtual time since the start.
class EventRecorder {
public:
    // Installs one handler on the dispatcher target for the four mouse and key kinds and takes the
    // time origin here, so events from operations started before construction are not recorded.
    EventRecorder()
    {
        static const EventTypeSpec specs[] {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp},
            {kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyUp}};
        InstallEventHandler(GetEventDispatcherTarget(), Record, std::size(specs), specs, this, &m_handler);
        m_start = standin::Clock::Now();
    }
    // The handler was installed with this as its data, so it must be removed before the recorder
    // goes away or later events would reach a dead object.
    ~EventRecorder() { RemoveEventHandler(m_handler); }
    std::vector<std::string> lines;

private:
    // Turns each event into one line: time, kind, then position and button or key code and
    // character, then modifiers. A key event flagged as a user event adds " user", and one that
    // trl::IsTrelvoEvent recognises adds " TrLe". Returning eventNotHandledErr lets dispatch go
    // on, so recording never changes what the host receives.
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* self = static_cast<EventRecorder*>(data);
        char line[160];
        // Rounds to hundredths to match RunFor's 0.01 s step, so a time of 0.2000001 prints as
        // 0.20 and the lines compare as exact strings.
        const double at = std::round((standin::Clock::Now() - self->m_start) * 100) / 100;
        const bool hasMarker = trl::IsTrelvoEvent(event);
        // The GetEventParameter result is ignored, so an event without modifiers prints m0 through
        // this default.
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        if (GetEventClass(event) == kEventClassMouse) {
            // Position and button are zero-initialised for the same reason: a missing parameter
            // prints as 0 and does not leave garbage in the line.
            Point where {};
            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
            EventMouseButton button = 0;
            GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button, nullptr, &button);
            std::snprintf(line, sizeof line, "%.2f %s %d,%d b%u m%u%s", at,
                GetEventKind(event) == kEventMouseDown ? "down" : "up", where.h, where.v, unsigned(button),
                unsigned(modifiers), hasMarker ? " TrLe" : "");
        } else {
            UInt32 keyCode = 0;
            // Only one byte of the character codes is read, which is enough for the
            // single-character keys these tests post.
            char character = 0;
            GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
            GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof character, nullptr, &character);
            std::snprintf(line, sizeof line, "%.2f %s k%u c%d m%u%s%s", at,
                GetEventKind(event) == kEventRawKeyDown ? "keydown" : "keyup", unsigned(keyCode), int(character),
                unsigned(modifiers), (GetEventAttributes(event) & kEventAttributeUserEvent) ? " user" : "",
                hasMarker ? " TrLe" : "");
        }
        self->lines.push_back(line);
        return eventNotHandledErr;
    }
    EventHandlerRef m_handler = nullptr;
    double m_start = 0;
};

// Takes ownership of a CFString that the caller got from a Copy call, converts it and releases it;
// null gives "<null>" so a missing result still compares as text.
std::string Text(CFStringRef string)
{
    std::string text = string ? standin::cf::ToUtf8(string) : "<null>";
    if (string)
        CFRelease(string);
    return text;
}

// Copies the characters with no terminator, so "II*" becomes three bytes.
std::vector<UInt8> Bytes(const std::string& text) { return std::vector<UInt8>(text.begin(), text.end()); }

class PSUIBossTest : public ::testing::Test {
protected:
    // The tool class is cleared, the paintbrush is selected in the host, and then the class is set
    // to 'PbTl' before SetToolbarID, so classification sees the paintbrush bar. The "user text"
    // clipboard is what tests expect to find again after each read.
    void SetUp() override
    {
        selectedToolClass = 0;
        ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
        selectedToolClass = 'PbTl';
        boss.SetToolbarID();
        standin::pasteboard::FillClipboardWithText("user text");
    }
    void TearDown() override
    {
        // Cancelling first makes the invariant checks that follow hold even when a test ends
        // mid-operation. The refresh flag is reset because the singleton carries it into the next
        // test.
        boss.CancelTimedExec();
        EXPECT_FALSE(boss.IsPSUIBossBusy());
        EXPECT_TRUE(trl::gAllowUserEvents);
        EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 0);
        boss.SetWaitForRefresh(false);
    }
    // Runs the main loop on the virtual clock in steps of 0.01 s.
    void RunFor(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.01);
        }
        standin::events::RunUntilIdle();
    }
    // Returns the bytes only for exactly one item with one flavour; any other shape becomes a
    // count such as "<2 items>", so an unexpected clipboard fails visibly.
    std::string ClipboardText()
    {
        const auto items = standin::pasteboard::ClipboardItems();
        if (items.size() != 1 || items[0].flavors.size() != 1)
            return "<" + std::to_string(items.size()) + " items>";
        return std::string(items[0].flavors[0].data.begin(), items[0].flavors[0].data.end());
    }

    // Each test gets a fresh in-process host, while boss refers to the same singleton in every
    // test.
    suitehost::testing::InProcessImageEditor editor;
    PSUIBoss& boss = PSUIBoss::Instance();
};

// Each row sets a bar layout and a tool class and checks the kind chosen. Neighbouring rows differ
// by one pixel of a control's right edge, so the thresholds are pinned exactly. For example,
// modeBar(318) and modeBar(319) with 'BlTl' give 18 and 21.
TEST_F(PSUIBossTest, RecognisesEveryKindOfBar)
{
    // Popups and radios carry only a title and a horizontal span. Fields all carry the same
    // trailing values, so rows differ only in control kinds, titles and spans.
    auto popup = [](const char* title, SInt16 left, SInt16 right) { return BarControl {'popb', title, left, right, {}}; };
    auto field = [](SInt16 left, SInt16 right) { return BarControl {'upan', {}, left, right, "v", 0, 100, 1}; };
    auto radio = [](const char* title, SInt16 left, SInt16 right) { return BarControl {'rdio', title, left, right, {}}; };
    struct Case {
        std::vector<BarControl> bar;
        DescriptorClassID tool;
        int kind;
    };
    // A mode popup plus one field starting at 200 whose right edge is the only variable, probing
    // width thresholds for each tool class.
    const auto modeBar = [&](SInt16 right) { return std::vector<BarControl> {popup("Mode:", 4, 64), field(200, right)}; };
    const std::vector<Case> cases {
        {{popup("Mode:", 4, 64), field(160, 210), popup("X", 220, 280), field(290, 330), field(340, 380)}, 0, 7},
        {{field(160, 210), popup("X", 220, 280), field(290, 330), field(340, 380)}, 0, 8},
        {{field(160, 200), field(210, 250), field(260, 300), field(310, 350)}, 0, 9},
        {{popup("A", 4, 64), popup("B", 160, 220), field(230, 280), field(290, 340)}, 0, 11},
        {{popup("A", 4, 64), radio("Sampled", 160, 230), radio("Pattern", 240, 310)}, 0, 13},
        {{popup("A", 4, 64), radio("Source", 160, 230), radio("Sampled", 240, 310)}, 0, 14},
        {{popup("A", 4, 64), field(160, 210), field(260, 310)}, 'PbTl', 1},
        {{popup("A", 4, 64), field(160, 210), field(260, 310)}, 'ClTl', 2},
        {{popup("A", 4, 64), field(160, 210), field(260, 310)}, 'PaTl', 3},
        {{popup("A", 4, 64), field(160, 210), field(260, 310)}, 'ErTl', 4},
        {{popup("A", 4, 64), field(160, 210), field(260, 310)}, 'HBTl', 5},
        {{popup("A", 4, 64), popup("B", 160, 220), field(230, 280)}, 0, 15},
        {{field(160, 192)}, 0, 27},
        {{field(160, 193)}, 0, 28},
        {{field(160, 194)}, 0, 28},
        {{field(160, 195)}, 0, 27},
        {{field(160, 200)}, 0, 27},
        {{field(160, 201)}, 0, 28},
        {{field(160, 220), field(240, 400)}, 0, 16},
        {{field(160, 220), field(240, 401)}, 0, 17},
        {modeBar(318), 'BlTl', 18},
        {modeBar(319), 'BlTl', 21},
        {modeBar(327), 'ShTl', 23},
        {modeBar(328), 'ShTl', 18},
        {modeBar(339), 'SrTl', 18},
        {modeBar(340), 'SrTl', 24},
        {modeBar(344), 'MvTl', 22},
        {modeBar(345), 'BlTl', 18},
        {modeBar(350), 'BlTl', 18},
        {modeBar(351), 'BlTl', 21},
        {modeBar(400), 'SpTl', 22},
        {modeBar(401), 'BlTl', 20},
        {modeBar(550), 'BlTl', 20},
        {modeBar(551), 'BlTl', 29},
        {{popup("Limits:", 4, 64), field(200, 300)}, 0, 19},
        {{popup("Range:", 4, 64), field(200, 300)}, 'DdTl', 25},
        {{popup("Range:", 4, 64), field(200, 300)}, 'BrTl', 26},
        {{popup("Other:", 4, 64), field(200, 300)}, 0, 29},
        {{popup("A", 4, 64), popup("B", 160, 220), popup("C", 230, 280)}, 0, 29},
        {{}, 0, 29},
    };
    // The row index is streamed into the failure so the failing case can be found.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        host::SetOptionsBarLayout(cases[i].bar);
        selectedToolClass = cases[i].tool;
        boss.SetToolbarID();
        EXPECT_EQ(boss.GetToolbarID(), cases[i].kind) << "case " << i;
    }
    // The host's own tools give their kinds too.
    const std::pair<const char*, int> tools[] {{"cloneStampTool", 2}, {"blurTool", 21}, {"burnInTool", 26},
        {"healingBrushTool", 13}, {"patchTool", 14}, {"lassoTool", 20}, {"zoomTool", 28}, {"moveTool", 27}};
    // Uses the host's own tool classes from CurrentToolClass, not literals, so these rows check
    // what real tool selection reports.
    for (const auto& [tool, kind] : tools) {
        ASSERT_TRUE(host::UserSelectsTool(tool));
        selectedToolClass = host::CurrentToolClass();
        boss.SetToolbarID();
        EXPECT_EQ(boss.GetToolbarID(), kind) << tool;
    }
}

TEST_F(PSUIBossTest, NoOptionsBarIsKind29AndTheCallbackRunsOnlyOnAChange)
{
    // The lambda captures nothing, so it reaches the counter through static storage. The counter
    // is reset because statics persist across tests.
    static int calls = 0;
    calls = 0;
    boss.SetToolChangeCB([] { ++calls; });
    // SetUp already classified this bar, so an unchanged kind must not call back.
    boss.SetToolbarID();
    EXPECT_EQ(calls, 0);
    host::RemoveOptionsBar();
    boss.SetToolbarID();
    EXPECT_EQ(boss.GetToolbarID(), 29);
    EXPECT_EQ(boss.GetToolbarWindow(), nullptr);
    EXPECT_EQ(calls, 1);
    boss.SetToolbarID();
    EXPECT_EQ(calls, 1);
    // A null callback is rejected. A no-op callback then replaces the counting one before the
    // singleton is reused.
    EXPECT_THROW(boss.SetToolChangeCB(nullptr), std::invalid_argument);
    boss.SetToolChangeCB([] {});
}

TEST_F(PSUIBossTest, ReadingABarFieldPostsItsSequenceAndRestoresTheClipboard)
{
    EventRecorder recorder;
    // Returns 0.6, the span the test then runs before expecting the operation to be over. On
    // return the operation is already busy and user events are blocked.
    EXPECT_EQ(boss.GetUpanValue(1), 0.6);
    EXPECT_TRUE(boss.IsPSUIBossBusy());
    EXPECT_FALSE(trl::gAllowUserEvents);
    RunFor(0.6);
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    // Two click pairs on the field at 0.20, then key pairs at 0.30 and 0.40. Every event carries
    // the marker, and every key event carries the user flag.
    const std::vector<std::string> expected {
        "0.20 down 161,27 b1 m0 TrLe", "0.20 up 161,27 b1 m0 TrLe", "0.20 down 161,27 b1 m0 TrLe", "0.20 up 161,27 b1 m0 TrLe",
        "0.30 keydown k8 c99 m256 user TrLe", "0.30 keyup k8 c99 m256 user TrLe",
        "0.40 keydown k36 c13 m0 user TrLe", "0.40 keyup k36 c13 m0 user TrLe"};
    EXPECT_EQ(recorder.lines, expected);
    // Until CopyClipboardData is called, the field's text sits on the clipboard. That call both
    // returns the text and puts the user's clipboard back.
    EXPECT_EQ(ClipboardText(), "100");
    EXPECT_EQ(Text(boss.CopyClipboardData()), "100");
    EXPECT_EQ(ClipboardText(), "user text");
}

TEST_F(PSUIBossTest, WritingABarFieldTypesTheDigitsAndTheHostTakesThem)
{
    EventRecorder recorder;
    // Clicks come at 0.10 and every key at 0.20. Five identical key pairs come before the typed
    // ones, and the 'x' produces no key, so "4x2" sends two digit keys and a final key, and flow
    // becomes 42.
    boss.SetUpanValue(2, "4x2");
    RunFor(0.5);
    std::vector<std::string> expected {"0.10 down 261,27 b1 m0 TrLe", "0.10 up 261,27 b1 m0 TrLe",
        "0.10 down 261,27 b1 m0 TrLe", "0.10 up 261,27 b1 m0 TrLe"};
    for (int i = 0; i < 5; ++i) {
        expected.push_back("0.20 keydown k117 c127 m0 user TrLe");
        expected.push_back("0.20 keyup k117 c127 m0 user TrLe");
    }
    for (const char* key : {"k21 c52", "k19 c50", "k36 c13"}) {
        expected.push_back(std::string("0.20 keydown ") + key + " m0 user TrLe");
        expected.push_back(std::string("0.20 keyup ") + key + " m0 user TrLe");
    }
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_EQ(host::Options().at("paintbrushTool.flow"), 42);
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    // The text is kept to 50 characters; the digit keys map as on the keyboard.
    boss.SetUpanValue(1, "7777777777777777777777777777777777777777777777777773");
    RunFor(0.5);
    EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 100); // clamped by the host
}

TEST_F(PSUIBossTest, PopupReadAndWriteWorkTheBrushPanel)
{
    EventRecorder recorder;
    // Returns 0.8, the span then run. A click at 106,27 opens the brush panel at 0.00, a double
    // click in the panel comes at 0.20, a key at 0.40 and a closing key at 0.60, after which the
    // panel is hidden and the read diameter is "13".
    EXPECT_EQ(boss.GetPopupUpanValue(1), 0.8);
    RunFor(0.8);
    const std::vector<std::string> expected {"0.00 down 106,27 b1 m0 TrLe", "0.00 up 106,27 b1 m0 TrLe",
        "0.20 down 191,64 b1 m0 TrLe", "0.20 up 191,64 b1 m0 TrLe", "0.20 down 191,64 b1 m0 TrLe", "0.20 up 191,64 b1 m0 TrLe",
        "0.40 keydown k8 c99 m256 user TrLe", "0.40 keyup k8 c99 m256 user TrLe",
        "0.60 keydown k53 c27 m0 user TrLe", "0.60 keyup k53 c27 m0 user TrLe"};
    EXPECT_EQ(recorder.lines, expected);
    EXPECT_FALSE(IsWindowVisible(host::BrushPanel()));
    EXPECT_EQ(Text(boss.CopyClipboardData()), "13");
    EXPECT_EQ(ClipboardText(), "user text");

    // Only the lines are cleared and the recorder keeps its origin, so the write's times continue
    // from 0.80.
    recorder.lines.clear();
    boss.SetPopupUpanValue(2, "60");
    RunFor(0.5);
    // The panel field clicked here is at 191,94 rather than the read's 191,64. The click at 66,27
    // at 1.20 comes after the commit in the window log below, which then records the panel hidden.
    std::vector<std::string> write {"0.80 down 106,27 b1 m0 TrLe", "0.80 up 106,27 b1 m0 TrLe",
        "0.90 down 191,94 b1 m0 TrLe", "0.90 up 191,94 b1 m0 TrLe", "0.90 down 191,94 b1 m0 TrLe", "0.90 up 191,94 b1 m0 TrLe"};
    for (const char* key : {"k117 c127", "k117 c127", "k117 c127", "k117 c127", "k117 c127", "k22 c54", "k29 c48", "k36 c13"}) {
        write.push_back(std::string("1.00 keydown ") + key + " m0 user TrLe");
        write.push_back(std::string("1.00 keyup ") + key + " m0 user TrLe");
    }
    write.push_back("1.20 down 66,27 b1 m0 TrLe");
    write.push_back("1.20 up 66,27 b1 m0 TrLe");
    EXPECT_EQ(recorder.lines, write);
    EXPECT_EQ(host::Brush().at("hardness").value, 60);
    EXPECT_FALSE(IsWindowVisible(host::BrushPanel()));
    const std::vector<std::string> log {"panel shown", "panel hidden", "panel shown", "commit brush.hardness 60", "panel hidden"};
    const auto& all = host::WindowLog();
    std::vector<std::string> panel;
    // Drops window-log lines that start with "copy" (rfind at position 0 is a prefix test),
    // leaving only the panel's show, commit and hide entries.
    for (const std::string& line : all)
        if (line.rfind("copy", 0) != 0)
            panel.push_back(line);
    EXPECT_EQ(panel, log);
}

TEST_F(PSUIBossTest, ReadWhileAnotherRunsStartsLaterAndRestoresTheClipboard)
{
    boss.SetUpanValue(2, "42");
    RunFor(0.5);
    boss.GetUpanValue(1);
    RunFor(0.3);
    // The recorder is created only now, so its times count from here.
    EventRecorder recorder;
    // With the earlier read still running, this read posts nothing at once. It is found idle at
    // 0.22 and busy by 0.27.
    boss.GetUpanValue(2);
    EXPECT_TRUE(recorder.lines.empty());
    RunFor(0.22);
    EXPECT_FALSE(boss.IsPSUIBossBusy()); // the first one finished at 0.5
    RunFor(0.05);
    EXPECT_TRUE(boss.IsPSUIBossBusy()); // the second started 0.05 s later
    RunFor(0.03);
    // The first caller takes its text while the second read runs.
    EXPECT_EQ(Text(boss.CopyClipboardData()), "100");
    RunFor(0.5);
    ASSERT_GE(recorder.lines.size(), 4u);
    EXPECT_EQ(recorder.lines[2], "0.45 down 261,27 b1 m0 TrLe");
    EXPECT_EQ(Text(boss.CopyClipboardData()), "42");
    EXPECT_EQ(ClipboardText(), "user text");
}

TEST_F(PSUIBossTest, AnImageOnTheClipboardSurvivesARead)
{
    // Binary content with an embedded zero and a high byte, so the save and restore must keep
    // bytes exactly, not text.
    std::vector<UInt8> png {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0xFF, 0x10};
    // A sender-only flag on one flavour checks that flavour flags as well as data and order come
    // back after the read.
    standin::pasteboard::FillClipboard({{"public.png", png, kPasteboardFlavorSenderOnly}, {"public.tiff", Bytes("II*"), 0}});
    boss.GetUpanValue(1);
    RunFor(0.6);
    EXPECT_EQ(Text(boss.CopyClipboardData()), "100");
    const auto items = standin::pasteboard::ClipboardItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].flavors.size(), 2u);
    EXPECT_EQ(items[0].flavors[0].type, "public.png");
    EXPECT_EQ(items[0].flavors[0].data, png);
    EXPECT_EQ(items[0].flavors[0].flags, PasteboardFlavorFlags(kPasteboardFlavorSenderOnly));
    EXPECT_EQ(items[0].flavors[1].data, Bytes("II*"));
}

TEST_F(PSUIBossTest, TypingDuringAWriteNeverReachesTheHostAndALaterBracketMarksTheBar)
{
    boss.SetUpanValue(1, "55");
    RunFor(0.15);
    // The user types into the field the write has just focused.
    standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyDown, 25, '9'});
    standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyUp, 25, '9'});
    RunFor(0.35);
    EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 55);
    EXPECT_FALSE(boss.ToolbarWasEdited());
    // A user key-up of '[' after the write is what marks the bar as edited.
    standin::events::PostUserInput(standin::events::KeyInput {kEventRawKeyUp, 33, '['});
    standin::events::RunUntilIdle();
    EXPECT_TRUE(boss.ToolbarWasEdited());
    boss.SetToolbarWasEdited(false);
    // A user's mouse-down in the bar marks it too.
    standin::events::PostUserInput(standin::events::MouseInput {kEventMouseDown, Point {30, 500}});
    standin::events::RunUntilIdle();
    EXPECT_TRUE(boss.ToolbarWasEdited());
}

TEST_F(PSUIBossTest, AHiddenBarIsShownForTheReadAndHiddenAgain)
{
    // The read shows the hidden bar, with one level of screen-update disabling held while it runs.
    // Afterwards the bar is hidden again, and TearDown checks that the depth is back to 0.
    host::SetOptionsBarShown(false);
    boss.GetUpanValue(1);
    EXPECT_TRUE(IsWindowVisible(host::OptionsBar()));
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 1);
    RunFor(0.6);
    EXPECT_FALSE(IsWindowVisible(host::OptionsBar()));
    EXPECT_EQ(Text(boss.CopyClipboardData()), "100");
}

TEST_F(PSUIBossTest, AModalDialogMakesTheHostBusy)
{
    // Only the open dialog counts as busy; hiding the document window afterwards does not.
    EXPECT_FALSE(boss.IsPhotoshopBusy());
    host::OpenDialog();
    EXPECT_TRUE(boss.IsPhotoshopBusy());
    host::CloseDialog();
    EXPECT_FALSE(boss.IsPhotoshopBusy());
    HideWindow(host::DocumentWindow());
    EXPECT_FALSE(boss.IsPhotoshopBusy());
}

TEST_F(PSUIBossTest, CancelFinishesARunningOperation)
{
    EventRecorder recorder;
    // Cancelled at 0.1, after the field has been clicked but before any key is sent, so opacity
    // stays 100 and no keydown is recorded.
    boss.SetUpanValue(1, "12");
    RunFor(0.1);
    boss.CancelTimedExec();
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    EXPECT_TRUE(trl::gAllowUserEvents);
    EXPECT_EQ(standin::toolkit::ScreenUpdatesDisabledDepth(), 0);
    RunFor(0.5);
    EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 100);
    for (const std::string& line : recorder.lines)
        EXPECT_EQ(line.find("keydown"), std::string::npos) << line;
}

TEST_F(PSUIBossTest, AFailedSaveAnswersCopyErrorAndLeavesTheClipboard)
{
    EventRecorder recorder;
    // The copy failure is injected only for this call. The read ends at once without posting
    // events and answers "Copy error", leaving the user's clipboard untouched.
    standin::pasteboard::FailFlavorDataCopies(badPasteboardSyncErr);
    boss.GetUpanValue(1);
    standin::pasteboard::FailFlavorDataCopies(noErr);
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    RunFor(0.6);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(Text(boss.CopyClipboardData()), "Copy error");
    EXPECT_EQ(ClipboardText(), "user text");
}

TEST_F(PSUIBossTest, AMissingControlFinishesAtOnceWithoutClickingOrTyping)
{
    EventRecorder recorder;
    // Indexes with no matching control in the paintbrush bar end at once: no clicks, no keys, and
    // a "Copy error" answer.
    boss.SetUpanValue(3, "12");
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    boss.GetUpanValue(7);
    EXPECT_FALSE(boss.IsPSUIBossBusy());
    RunFor(0.6);
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_EQ(Text(boss.CopyClipboardData()), "Copy error");
    EXPECT_EQ(ClipboardText(), "user text");
    // The popup read with no matching control likewise sends no keys and leaves the brush panel
    // hidden.
    boss.GetPopupUpanValue(4);
    RunFor(0.8);
    EXPECT_FALSE(IsWindowVisible(host::BrushPanel()));
    EXPECT_EQ(Text(boss.CopyClipboardData()), "Copy error");
    for (const std::string& line : recorder.lines)
        EXPECT_EQ(line.find("key"), std::string::npos) << line;
}

TEST_F(PSUIBossTest, RefreshWatchClearsTheFlagOnARedrawOfTheBarOrTheDocument)
{
    // A refresh of the rectangle at 2,2 alone leaves the flag set; after RedrawToolbarWindow and
    // one step it clears.
    boss.SetWaitForRefresh(true);
    standin::graphics::FireScreenRefresh({CGRectMake(2, 2, 10, 10)});
    EXPECT_TRUE(boss.WaitForRefresh());
    boss.RedrawToolbarWindow();
    RunFor(0.01);
    EXPECT_FALSE(boss.WaitForRefresh());
    boss.SetWaitForRefresh(true);
    // A refresh at 150,200 clears the flag directly.
    standin::graphics::FireScreenRefresh({CGRectMake(150, 200, 10, 10)});
    EXPECT_FALSE(boss.WaitForRefresh());
    // Nothing is told while screen updates are disabled.
    boss.SetWaitForRefresh(true);
    // While screen updates are disabled the redraw does not clear the flag; it clears one step
    // after they are re-enabled.
    DisableScreenUpdates();
    boss.RedrawToolbarWindow();
    RunFor(0.01);
    EXPECT_TRUE(boss.WaitForRefresh());
    EnableScreenUpdates();
    RunFor(0.01);
    EXPECT_FALSE(boss.WaitForRefresh());
    // No front window and a hidden bar.
    boss.SetWaitForRefresh(true);
    // With the document window hidden and the bar not shown, a refresh still clears the flag.
    HideWindow(host::DocumentWindow());
    host::SetOptionsBarShown(false);
    standin::graphics::FireScreenRefresh({CGRectMake(2, 2, 10, 10)});
    EXPECT_FALSE(boss.WaitForRefresh());
}

}

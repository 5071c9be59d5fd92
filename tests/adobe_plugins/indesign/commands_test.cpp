// The core's commands over a real loopback connection to the plug-in's command server, served by
// this thread's loop, against the host model with its menu bar, actions and accessibility presses.

#include "CorvantCommands.h"
#include "CorvantPISocketsMac.h"
#include "IDDocHelper.h"

#include "layout_fixture.h"
#include "selection_test_friend.h"
#include "support/runtime_support.h"

#include "standin/ax.h"
#include "standin/core.h"
#include "standin/events.h"
#include "standin/pagelayout/host_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>


namespace {

using namespace std::chrono_literals;
using standin::pagelayout::ActionState;
using standin::pagelayout::HostUI;

// Action ids sent in requests, and the interface id that marks the action manager's entries among
// the model's recorded effects.
constexpr uint32 kCopy = 0x7F222;
constexpr uint32 kUndo = 0x7F220;
constexpr uint32 kPlace = 0x7F212;
constexpr uint32 kActionManagerIID = 0x7F0E1;

// Requests name actions in decimal, while the effect records write them in hexadecimal, such as
// "0x7F222" for kCopy.
std::string Id(uint32 action) { return std::to_string(action); }

// One accessibility press on a menu path, and whether the pressed item ran.
struct Press {
    std::string path;
    bool run;
    bool operator==(const Press&) const = default;
};

// Lets gtest print presses in failure messages.
std::ostream& operator<<(std::ostream& out, const Press& press) { return out << press.path << (press.run ? " run" : " refused"); }

std::vector<Press> Presses()
{
    std::vector<Press> presses;
    for (const auto& record : standin::ax::Presses())
        presses.push_back({ record.path, record.run });
    return presses;
}

// Splits on newlines, keeping empty lines between them but adding no empty line after a final
// newline: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The diagnostic line as the plug-in writes it, without its source line number.
bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (const auto& line : lines) {
        // Requires the "Trelvo: [" prefix, the text at the end, and ']' two characters before it,
        // as in "Trelvo: [x.cpp:12] ActionManager is nil"; the size test keeps that index inside
        // the line.
        if (line.rfind("Trelvo: [", 0) == 0 && line.size() > text.size() + 2
            && line.compare(line.size() - text.size(), text.size(), text) == 0 && line[line.size() - text.size() - 2] == ']')
            return true;
    }
    return false;
}

class CommandsOverLoopback : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        IDComputeSelectionUtilsTestFriend::Clear();
        HostUI::InstallMenuBar();
        standin::ax::ClearPresses();
        standin::ResetBeepCount();
        // A new port for each test; Mark then excludes the effects of set-up from Performed.
        server = std::make_unique<PISocketServer>(WPICallback, short(port));
        ASSERT_TRUE(PISocketServer::start());
        Model::Mark();
    }
    void TearDown() override
    {
        // The server is stopped before it is destroyed.
        PISocketServer::stop();
        server.reset();
        IDComputeSelectionUtilsTestFriend::Clear();
        LayoutFixture::TearDown();
    }

    // The request's exact bytes on a new connection; the reply, and what the plug-in wrote on
    // standard error meanwhile.
    std::string Send(const std::string& request)
    {
        testing::internal::CaptureStderr();
        // The request runs on another thread because the server is served by this thread's loop,
        // which is pumped in 10 ms passes until the reply arrives or 15 seconds pass.
        auto reply = std::async(std::launch::async, [&] { return runtime_test::RawRequest(port, request); });
        const auto giveUp = std::chrono::steady_clock::now() + 15s;
        while (reply.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < giveUp)
            standin::events::RunOnePass(0.01);
        stderrLines = Lines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(reply.wait_for(0s), std::future_status::ready) << "watchdog: no reply";
        // After a watchdog failure, get still waits for the request thread to finish.
        return reply.get();
    }

    // The actions performed through the action manager (operation 13) since the mark.
    static std::vector<std::string> Performed()
    {
        std::vector<std::string> performed;
        for (const auto& effect : Model::EffectsSinceMark()) {
            // Operation 13 on the action manager is a performed action; its arguments are the id
            // followed by two coordinates.
            if (effect.iid == kActionManagerIID && effect.operation == 13)
                performed.push_back(effect.arguments);
        }
        return performed;
    }

    void SelectRectangle()
    {
        // Besides selecting the frame in the layout, the front window's item list is set so the
        // plug-in's selection lookup sees it.
        rectangle = Add(ItemKind::GraphicFrame, { 500, 0 }, { 100, 50 });
        ASSERT_TRUE(Layout::SelectItems(doc, 1, { rectangle }));
        IDComputeSelectionUtilsTestFriend::SetWindowItems(qvx::IDDocHelper().frontWindowId(), List({ rectangle }));
    }

    const int port = runtime_test::FreePort();
    std::unique_ptr<PISocketServer> server;
    std::vector<std::string> stderrLines;
    UID rectangle = kInvalidUID;
};

TEST_F(CommandsOverLoopback, AnEnabledItemsActionIsPerformedInTheActiveContextWhateverTheKindsCase)
{
    for (const char* kind : { "Menu", "menu", "MENU" }) {
        Model::Mark();
        standin::ax::ClearPresses();
        EXPECT_EQ(Send(std::string(kind) + "=" + Id(kCopy) + "^Edit^Copy"), "PIResult=0") << kind;
        // The kind matches in any case; each action is performed with both coordinates at -32768.
        EXPECT_EQ(Performed(), (std::vector<std::string> { "0x7F222 -32768,-32768" })) << kind;
        // Only the force-update item is pressed: the action manager performs the action itself.
        EXPECT_EQ(Presses(), (std::vector<Press> { { "^Apple^", true } })) << kind;
    }
    EXPECT_EQ(standin::BeepCount(), 0u);
}

TEST_F(CommandsOverLoopback, APathWithCharactersOfSeveralUtf8BytesIsPerformed)
{
    // The path's ellipsis is one character of several UTF-8 bytes.
    EXPECT_EQ(Send("Menu=" + Id(kPlace) + "^File^Place\u2026"), "PIResult=0");
    EXPECT_EQ(Performed(), (std::vector<std::string> { "0x7F212 -32768,-32768" }));
}

TEST_F(CommandsOverLoopback, ADisabledItemAnswers3AfterItsLine)
{
    ASSERT_TRUE(HostUI::SetActionState(ActionID(kUndo), ActionState::disabled));
    // A disabled item answers 3 with one beep and is not performed.
    EXPECT_EQ(Send("Menu=" + Id(kUndo) + "^Edit^Undo"), "PIResult=3");
    EXPECT_TRUE(HasLine(stderrLines, "Requested menu item doesn't seem to be enabled."));
    EXPECT_TRUE(Performed().empty());
    EXPECT_EQ(standin::BeepCount(), 1u);
}

TEST_F(CommandsOverLoopback, AnUnknownActionAnswers2AfterTheTwoValidLinesAndOneForcedUpdate)
{
    // The first lookup fails, the menus are forced to update with one press of the Apple item, and
    // the second lookup fails, giving 2 and a beep.
    EXPECT_EQ(Send("Menu=12345^Edit^Copy"), "PIResult=2");
    EXPECT_TRUE(HasLine(stderrLines, "Requested menu action doesn't seem to be valid, retrying...."));
    EXPECT_TRUE(HasLine(stderrLines, "Requested menu action doesn't seem to be valid."));
    EXPECT_FALSE(HasLine(stderrLines, "Requested menu item is not enabled...."));
    EXPECT_EQ(Presses(), (std::vector<Press> { { "^Apple^", true } }));
    EXPECT_TRUE(Performed().empty());
    EXPECT_EQ(standin::BeepCount(), 1u);
}

TEST_F(CommandsOverLoopback, AnActionDeclaredOnlyAtTheMenusUpdateIsPerformedAfterTheRetry)
{
    // The late action exists only after the menus update, so the retry finds and performs it.
    HostUI::DeclareAction(ActionID(0x7F2F0), "Main:Window:Late Item", nullptr, ActionState::late);
    EXPECT_EQ(Send("Menu=" + Id(0x7F2F0) + "^Window^Late Item"), "PIResult=0");
    EXPECT_TRUE(HasLine(stderrLines, "Requested menu action doesn't seem to be valid, retrying...."));
    EXPECT_FALSE(HasLine(stderrLines, "Requested menu action doesn't seem to be valid."));
    EXPECT_FALSE(HasLine(stderrLines, "Requested menu item is not enabled...."));
    EXPECT_EQ(Performed(), (std::vector<std::string> { "0x7F2F0 -32768,-32768" }));
    EXPECT_EQ(HostUI::PerformedActions(), (std::vector<uint32> { 0x7F2F0 }));
}

TEST_F(CommandsOverLoopback, WithoutAnActionManagerAMenuAnswers3)
{
    // With no action manager the request answers 3 before any menu item is pressed.
    HostUI::SetActionManagerPresent(false);
    EXPECT_EQ(Send("Menu=" + Id(kCopy) + "^Edit^Copy"), "PIResult=3");
    EXPECT_TRUE(HasLine(stderrLines, "ActionManager is nil"));
    EXPECT_TRUE(Presses().empty());
    EXPECT_EQ(standin::BeepCount(), 1u);
}

TEST_F(CommandsOverLoopback, AnActionIDBeyond32BitsSaturatesAndNamesNoAction)
{
    // The id saturates to the 32-bit maximum, which names no action; the first recorded effect is
    // the lookup with that id.
    EXPECT_EQ(Send("Menu=99999999999999^Edit^Copy"), "PIResult=2");
    EXPECT_TRUE(Performed().empty());
    EXPECT_EQ(Model::EffectsSinceMark().front().arguments, "0x7FFFFFFF");
}

TEST_F(CommandsOverLoopback, ToolsAreChosenByIndexAndAMissingOneFailsWithABeep)
{
    // Tools are indexed from 0, so Tool=2 is C; indexes 3 and -1 answer 4 with a beep and keep C
    // active, text that holds no number selects tool 0, and the key matches in lower case.
    Model::SetTools({ { "A", 0x1D100 }, { "B", 0x1D101 }, { "C", 0x1D102 } });
    struct Case {
        const char* request;
        const char* reply;
        int32 active;
        unsigned beeps;
    };
    const Case cases[] = {
        { "Tool=2", "PIResult=0", 2, 0 },
        { "Tool=3", "PIResult=4", 2, 1 },
        { "Tool=-1", "PIResult=4", 2, 2 },
        // Text that holds no number is the first tool.
        { "Tool=abc", "PIResult=0", 0, 2 },
        { "tool=1", "PIResult=0", 1, 2 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.request), c.reply) << c.request;
        EXPECT_EQ(Model::ActiveTool(), c.active) << c.request;
        EXPECT_EQ(standin::BeepCount(), c.beeps) << c.request;
    }
}

TEST_F(CommandsOverLoopback, ADynamicBeginNeedsItsAttributeAndNumbersThatFit)
{
    struct Case {
        const char* request;
        const char* line;
    };
    // The attribute follows the comma, so a lone number or no value lacks it; a number beyond 32
    // bits fails the object or attribute it sits in. Each failure beeps once and issues no layout
    // command.
    const Case cases[] = {
        { "DynamicBegin=5", "WPICallback: error decoding dyn attribute" },
        { "DynamicBegin", "WPICallback: error decoding dyn attribute" },
        { "DynamicBegin=99999999999,0", "WPICallback: error decoding dyn object" },
        { "DynamicBegin=0,-99999999999", "WPICallback: error decoding dyn attribute" },
    };
    unsigned beeps = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.request), "PIResult=2") << c.request;
        EXPECT_TRUE(HasLine(stderrLines, c.line)) << c.request;
        EXPECT_EQ(standin::BeepCount(), ++beeps) << c.request;
    }
    EXPECT_TRUE(Layout::Commands().empty());
}

TEST_F(CommandsOverLoopback, ASessionOfTextThatIsNoNumberAdjustsTheXPositionAndARefusedChangeFails)
{
    SelectRectangle();
    // Text parts that hold no number are accepted; the session then adjusts the X position, so a
    // change to 600 puts the rectangle's centre at 600.
    EXPECT_EQ(Send("DynamicBegin=abc,xyz"), "PIResult=0");
    // Each part is shown on standard error.
    EXPECT_NE(std::find(stderrLines.begin(), stderrLines.end(), "abc"), stderrLines.end());
    EXPECT_NE(std::find(stderrLines.begin(), stderrLines.end(), "xyz"), stderrLines.end());
    EXPECT_EQ(Send("DynamicChange=600"), "PIResult=0");
    EXPECT_DOUBLE_EQ(State(rectangle).bounds.left + State(rectangle).bounds.Width() / 2, 600);

    standin::ResetBeepCount();
    // With moves refused, the change answers 4 and beeps twice.
    Layout::RefuseCommands(standin::pagelayout::CommandKind::Move, 5);
    EXPECT_EQ(Send("DynamicChange=650"), "PIResult=4");
    // The selection's own beep for the refused modification, and the command's.
    EXPECT_EQ(standin::BeepCount(), 2u);
    // Every spelling of abort, and an empty value, ends the session with 0 and no further beep.
    for (const char* end : { "DynamicEnd=abort", "DynamicEnd=ABORT", "dynamicend=Abort", "DynamicEnd=" })
        EXPECT_EQ(Send(end), "PIResult=0") << end;
    EXPECT_EQ(standin::BeepCount(), 2u);
}

TEST_F(CommandsOverLoopback, ATextOfNoKnownKindAnswers0AndDoesNothing)
{
    // An unknown kind, an empty kind, or a request without '=' answers 0 with no effect, press or
    // beep.
    for (const char* request : { "Hello", "=Menu", "Zoom=3" }) {
        standin::ax::ClearPresses();
        EXPECT_EQ(Send(request), "PIResult=0") << request;
        EXPECT_TRUE(Presses().empty()) << request;
    }
    EXPECT_TRUE(Model::EffectsSinceMark().empty());
    EXPECT_EQ(standin::BeepCount(), 0u);
}

}

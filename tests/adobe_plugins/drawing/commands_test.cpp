// The drawing plug-in's command callback and the entry's calls that start nothing, against the
// drawing application's model in this process.
#include "ILGlobals.h"
#include "IllustratorCmdActivation.h"
#include "SelectedArt.h"
#include "pluginHandler.h"

#include "standin/ax.h"
#include "standin/suitehost/host_drawing.h"
#include "suitehost/drawing_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;

// Sends raw requests to the plug-in's command callback and its entry point. It checks results,
// printed output, menu presses and the host's current tool.
class DrawingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback reaches the host through these globals, so they are set before any request.
        trlSBasic = host::BasicSuite();
        gPluginRef = drawing.Message().self;
    }
    void TearDown() override
    {
        // Each test must release every suite it acquires, including on failing paths such as a
        // missing suite.
        for (const auto& [name, count] : host::SuiteCounts())
            EXPECT_EQ(count.acquired, count.released) << name;
    }
    // The result and what the callback wrote to standard output.
    static std::pair<int, std::string> Send(const std::string& request)
    {
        std::string bytes = request;
        ::testing::internal::CaptureStdout();
        const int result = WPICallback(reinterpret_cast<unsigned char*>(bytes.data()));
        return {result, ::testing::internal::GetCapturedStdout()};
    }
    // Only presses recorded as run count. A press on a disabled item is left out, which is how the
    // save case expects an empty list.
    static std::vector<std::string> RunPresses()
    {
        std::vector<std::string> run;
        for (const auto& press : standin::ax::Presses())
            if (press.run)
                run.push_back(press.path);
        return run;
    }

    suitehost::testing::InProcessDrawing drawing;
};

TEST_F(DrawingCommandsTest, RequestsAsExactBytes)
{
    const std::string notFound = std::to_string(kNoSuchTool);
    struct Case {
        std::string request;
        int result;
        std::string output;
        std::vector<std::string> pressed;
        std::string tool;
    };
    // Verbs match in any case. Results are 0 when done, 4 when the target is missing or disabled,
    // and 2 when the message is unrecognized. The Dynamic verbs and an empty verb answer 0 and do
    // nothing visible. Bytes that are not UTF-8 give 2 with no output.
    const Case cases[] {
        {"menu=^Object^Transform^Move...", 0, "", {"^Object^Transform^Move..."}, ""},
        {"MENU=^Edit^Copy", 0, "", {"^Edit^Copy"}, ""},
        {"Menu=^File^Save", 4, "", {}, ""}, // disabled: not pressed
        {"Menu=^Object^Nothing", 4, "", {}, ""},
        {"Tool=Adobe Rectangle Tool", 0, "", {}, "Adobe Rectangle Tool"},
        {"tOOL=Adobe Pen Tool", 0, "", {}, "Adobe Pen Tool"},
        {"Tool=Adobe Nothing Tool", 4, "GetToolHandleFromName error=" + notFound + "\n", {}, ""},
        {"Tool=", 4, "GetToolHandleFromName error=" + notFound + "\n", {}, ""},
        {"DynamicBegin=12", 0, "", {}, ""},
        {"DynamicChange=3,4", 0, "", {}, ""},
        {"DynamicEnd=Abort", 0, "", {}, ""},
        {"DynamicInitValue=5", 0, "", {}, ""},
        {"=^Edit^Copy", 0, "", {}, ""},
        {"Menu^Edit^Copy", 2, "the message was not recognized.\n", {}, ""},
        {"", 2, "the message was not recognized.\n", {}, ""},
        {"Tool=\xff\xfe", 2, "", {}, ""}, // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        standin::ax::ClearPresses();
        // Resets the model per case so a tool chosen in an earlier case does not satisfy a later
        // expectation.
        host::ResetDrawingModel();
        const auto [result, output] = Send(c.request);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(RunPresses(), c.pressed);
        EXPECT_EQ(host::CurrentDrawingTool(), c.tool);
    }
}

TEST_F(DrawingCommandsTest, AMissingToolSuiteGivesItsLineAndFails)
{
    const std::string notFound = std::to_string(kSPSuiteNotFoundError);
    host::SetSuiteMissing(kAIToolboxSuite, true);
    // The toolbox suite is acquired first, so its failure is the one reported.
    EXPECT_EQ(Send("Tool=Adobe Pen Tool"), std::make_pair(4, "kAIToolboxSuite acquire error=" + notFound + "\n"));
    host::SetSuiteMissing(kAIToolboxSuite, false);
    host::SetSuiteMissing(kAIToolSuite, true);
    // With the toolbox present, the tool suite's failure is reported instead, and no tool is set.
    EXPECT_EQ(Send("Tool=Adobe Pen Tool"), std::make_pair(4, "kAIToolSuite acquire error=" + notFound + "\n"));
    EXPECT_EQ(host::CurrentDrawingTool(), "");
}

TEST_F(DrawingCommandsTest, TheEntryAnswersCallsThatStartNothing)
{
    SPMessageData& message = drawing.Message();
    // Unload, reload, an unknown caller and About all answer kSPNoError. Only About has a visible
    // effect, one alert.
    EXPECT_EQ(PluginEntry(kSPAccessCaller, kSPAccessUnloadSelector, &message), kSPNoError);
    EXPECT_EQ(PluginEntry(kSPAccessCaller, kSPAccessReloadSelector, &message), kSPNoError);
    EXPECT_EQ(PluginEntry("Some Caller", "Some Selector", &message), kSPNoError);
    EXPECT_EQ(PluginEntry(kSPInterfaceCaller, kSPAboutSelector, &message), kSPNoError);
    ASSERT_EQ(host::Alerts().size(), 1u);
    EXPECT_EQ(host::Alerts()[0], "Trelvo plug-in v1.2 for Adobe\u00ae Illustrator\u00ae CS2\n\nCopyright \u00a9 Karvesta. All rights reserved.");

    // The selection notifier, and a notifier of another type.
    host::AddArt({0, 10, 10, 0});
    host::SelectArt({0});
    AINotifierMessage notify {message, nullptr, "AI Document Changed Notifier", nullptr};
    // A notifier of another type leaves the plug-in's selection empty.
    EXPECT_EQ(PluginEntry(kCallerAINotify, kSelectorAINotify, &notify), kSPNoError);
    EXPECT_EQ(trl::SelectedArt::Instance().Count(), 0);
    notify.type = kAIArtSelectionChangedNotifier;
    // The selection-changed notifier loads the one selected object.
    EXPECT_EQ(PluginEntry(kCallerAINotify, kSelectorAINotify, &notify), kSPNoError);
    EXPECT_EQ(trl::SelectedArt::Instance().Count(), 1);
    // Clearing disposes the held selection list, so no memory block stays outstanding.
    trl::SelectedArt::Instance().Clear();
    EXPECT_EQ(host::OutstandingMemoryBlocks(), 0);
}

}

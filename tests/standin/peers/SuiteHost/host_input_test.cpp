// The image-editor model in the real host process, driven by injected user input alone.

#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using standin::events::KeyInput;
using standin::events::MouseInput;
using suitehost::testing::HostProcess;

// The bar's content starts at global (0, 22); the paintbrush's opacity field spans x 160 to 210.
constexpr Point kOpacityField {27, 161};
constexpr Point kBrushPreview {30, 100};
constexpr Point kBarElsewhere {30, 66};

class HostInputTest : public ::testing::Test {
protected:
    // A failed ASSERT in this helper ends only the helper, not the test, which then goes on to its
    // next step.
    void Click(Point where, UInt32 clicks = 1)
    {
        ASSERT_EQ(host.Input(MouseInput {kEventMouseDown, where, 0, 1, clicks}), noErr);
        ASSERT_EQ(host.Input(MouseInput {kEventMouseUp, where, 0, 1, clicks}), noErr);
    }
    void Key(UInt32 keyCode, char character, UInt32 modifiers = 0)
    {
        ASSERT_EQ(host.Input(KeyInput {kEventRawKeyDown, keyCode, character, modifiers}), noErr);
        ASSERT_EQ(host.Input(KeyInput {kEventRawKeyUp, keyCode, character, modifiers}), noErr);
    }

    trelvo::test::TempEnvironment env;
    // This member is declared after env, so env is built first; the host's root path is read from
    // it.
    HostProcess host {env.system_root().string() + "/Applications", {PROBE_BUNDLE}};
};

TEST_F(HostInputTest, DoubleClickForwardDeleteDigitsAndReturnSetTheOption)
{
    ASSERT_EQ(host.Command("select-tool paintbrushTool"), "ok");
    // Waiting for the starting value of 100 first means the later wait for 35 can only pass
    // because of the typed keys.
    ASSERT_EQ(host.WaitForState("option.paintbrushTool.opacity", "100"), "100");
    // A single click first, then a click with count 2 on the same spot, selects the field's text
    // so that the keys below replace it instead of adding to it.
    Click(kOpacityField, 1);
    Click(kOpacityField, 2);
    Key(117, 0x7F);
    Key(20, '3');
    Key(23, '5');
    Key(36, '\r');
    EXPECT_EQ(host.WaitForState("option.paintbrushTool.opacity", "35"), "35");
    // The field redrew with the value; a value beyond the range is clamped by the host.
    Click(kOpacityField, 2);
    for (char digit : std::string("250"))
        Key(digit == '2' ? 19 : digit == '5' ? 23 : 29, digit);
    Key(36, '\r');
    // The typed 250 lies above the range, so the field settles at 100 instead of 250.
    EXPECT_EQ(host.WaitForState("option.paintbrushTool.opacity", "100"), "100");
}

TEST_F(HostInputTest, CommandCPutsTheFieldsTextOnTheClipboard)
{
    ASSERT_EQ(host.Command("select-tool paintbrushTool"), "ok");
    // Putting other text on the clipboard first means that the plain-text "100" seen later can
    // only have come from the copy key.
    ASSERT_EQ(host.Command("clipboard-text user text"), "ok");
    Click(kOpacityField, 2);
    Key(8, 'c', cmdKey);
    // "100" as plain text.
    EXPECT_EQ(host.WaitForState("clipboard.0.0", "com.apple.traditional-mac-plain-text|0|313030"),
        "com.apple.traditional-mac-plain-text|0|313030");
}

TEST_F(HostInputTest, BrushPreviewShowsThePanelAndAClickElsewhereHidesIt)
{
    ASSERT_EQ(host.Command("select-tool paintbrushTool"), "ok");
    Click(kBrushPreview);
    EXPECT_EQ(host.WaitForState("windowlog.0", "panel shown"), "panel shown");
    auto state = host.State();
    EXPECT_EQ(state["window.0"].substr(0, 8), "Brushes|") << state["window.0"];
    EXPECT_NE(state["window.0"].find("|visible|"), std::string::npos);
    Click(kBarElsewhere);
    EXPECT_EQ(host.WaitForState("windowlog.1", "panel hidden"), "panel hidden");
}

TEST_F(HostInputTest, ToolChosenByTheUserRebuildsTheBarAndCallsTheNotifiers)
{
    ASSERT_EQ(host.Command("select-tool healingBrushTool"), "ok");
    auto state = host.State();
    EXPECT_EQ(state["tool"], "HlTl");
    EXPECT_EQ(state["notifier.0"], "add slct");
    EXPECT_EQ(state["notifier.1"], "call slct {null=ref[class HlTl]}");
    // The loop runs up to the first missing window index and keeps the last window whose value
    // starts with "Options|". -1 means no such window was found.
    int bar = -1;
    for (int i = 0; state.count("window." + std::to_string(i)); ++i)
        if (state["window." + std::to_string(i)].rfind("Options|", 0) == 0)
            bar = i;
    ASSERT_GE(bar, 0);
    const std::string prefix = "window." + std::to_string(bar) + ".control.";
    EXPECT_EQ(state[prefix + "0"].substr(0, 5), "popb|");
    EXPECT_EQ(state[prefix + "1"].substr(0, 5), "rdio|");
    EXPECT_NE(state[prefix + "1"].find("|Sampled|"), std::string::npos) << state[prefix + "1"];
    EXPECT_EQ(state[prefix + "2"].substr(0, 5), "rdio|");
    // The bar must have exactly three controls: a pop-up and two radio buttons, with the first
    // radio labelled Sampled.
    EXPECT_EQ(state.count(prefix + "3"), 0u);
    bool notified = false;
    for (int i = 0; state.count("alert." + std::to_string(i)); ++i)
        notified |= state["alert." + std::to_string(i)] == "probe notified slct";
    EXPECT_TRUE(notified);
}

TEST_F(HostInputTest, MalformedInputFrameIsRefused)
{
    // Each event kind is pushed 100 past a known kind, so the host refuses both frames with
    // paramErr.
    EXPECT_EQ(host.Input(MouseInput {kEventMouseWheelMoved + 100, kOpacityField}), paramErr);
    EXPECT_EQ(host.Input(KeyInput {kEventRawKeyUp + 100, 36, '\r'}), paramErr);
}

}

// The consumer-edition and drawing-application profiles of the host program.

#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using suitehost::testing::HostProcess;

class HostProfilesTest : public ::testing::Test {
protected:
    std::string Root() const { return env.system_root().string() + "/Applications"; }
    trelvo::test::TempEnvironment env;
};

TEST_F(HostProfilesTest, ConsumerEditionIsTheImageEditorUnderItsOwnName)
{
    // The third argument holds extra options, left empty here. The fourth picks the profile, which
    // sets the application path, signature and version the host reports.
    HostProcess host(Root(), {PROBE_BUNDLE}, {}, "consumer");
    EXPECT_NE(host.appPath().find("/Adobe Photoshop Elements 4.0/Adobe Photoshop Elements 4.0.app"), std::string::npos);
    auto state = host.State();
    EXPECT_EQ(state["profile"], "consumer");
    EXPECT_EQ(state["signature"], "8ELE");
    EXPECT_EQ(state["version"], "4.0");
    // The action suites are offered: the probe's start-up finds them.
    EXPECT_EQ(state["entry.0"], "Probe.plugin|SP Interface|Startup|0");
    EXPECT_EQ(host.Command("select-tool eraserTool"), "ok");
    EXPECT_EQ(host.Command("doit"), "ok");
    state = host.State();
    EXPECT_EQ(state["tool"], "ErTl");
    // Each entry reads bundle|caller|selector|result. After the tool change, Do It reached the
    // probe and returned 0.
    EXPECT_EQ(state["entry.1"], "Probe.plugin|PS Photoshop|Do It|0");
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(HostProfilesTest, DrawingApplicationCallsItsPlugInsMainAndRefusesTheImageEditorsFacilities)
{
    HostProcess host(Root(), {DRAWING_PROBE_BUNDLE}, {}, "drawing");
    EXPECT_NE(host.appPath().find("/Adobe Illustrator CS2/Adobe Illustrator CS2.app"), std::string::npos);
    auto state = host.State();
    EXPECT_EQ(state["profile"], "drawing");
    EXPECT_EQ(state["signature"], "ART5");
    EXPECT_EQ(state["version"], "12.0");
    // The entry "main" is the module's own (it alerts); the image editor's action suites are refused (1).
    EXPECT_EQ(state["entry.0"], "DrawingProbe.aip|SP Interface|Startup|1");
    EXPECT_EQ(state["alert.0"], "probe SP Interface Startup");
    // The drawing profile never registers the action-control suite, so no state key for it exists.
    EXPECT_EQ(state.count("suite.SuiteHost Action Control v1"), 0u);
    EXPECT_EQ(state.count("tool"), 0u);
    // rfind with position 0 is a prefix test: the first window must be the untitled CMYK document.
    EXPECT_EQ(state["window.0"].rfind("Untitled-1 @ 100% (CMYK/Preview)|", 0), 0u);
    EXPECT_EQ(state["item.^Object^Ungroup"], "disabled");
    EXPECT_EQ(host.Command("select-tool eraserTool"), "error the drawing host has no select-tool");
    EXPECT_EQ(host.Command("open-dialog"), "error the drawing host has no open-dialog");
    EXPECT_EQ(host.Command("wheel-preference on"), "error the drawing host has no wheel-preference");
    // The refused open-dialog left no document behind.
    EXPECT_EQ(host.State().count("document.0.title"), 0u);
    EXPECT_EQ(host.Command("doit"), "error the drawing host has no Do It caller");
    EXPECT_EQ(host.Command("call AI Notifier|AI Notify"), "ok");
    EXPECT_EQ(host.State()["entry.1"], "DrawingProbe.aip|AI Notifier|AI Notify|0");
    EXPECT_EQ(host.Quit(), 0);
    // Quit runs the Shutdown selector, and its entry is the last line the host prints.
    EXPECT_EQ(host.output().back(), "entry DrawingProbe.aip|SP Interface|Shutdown|0");
}

TEST_F(HostProfilesTest, UnknownProfileIsRefused)
{
    // Just building a host with an unknown profile name throws, before any state is read.
    EXPECT_THROW(HostProcess(Root(), {}, {}, "page-layout"), std::runtime_error);
}

}

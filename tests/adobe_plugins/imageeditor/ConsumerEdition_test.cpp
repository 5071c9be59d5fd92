// The consumer edition's value adjustment against the image editor's model in this process,
// switched on directly (its device button 1 never does): a diameter step waits for the host's
// redraw, and the hand leaving the device writes a pending value at once.
#include "ValueAdjustment.h"

#include "HudletMac.h"
#include "PSSuiteHolders.h"
#include "PSUIBoss.h"
#include "QvxMacUtils.h"
#include "ToolbarActivation.h"

#include "standin/events.h"
#include "standin/pasteboard.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"
#include "suitehost/testing.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

void Initialize(CFStringRef pluginBundlePath) { qvx::SetBundle(pluginBundlePath); }

namespace {

namespace host = standin::suitehost;

class ConsumerEdition : public ::testing::Test {
protected:
    void SetUp() override
    {
        sSPBasic = editor.Message().basic;
        gPlugInRef = editor.Message().self;
        ASSERT_TRUE(host::UserSelectsTool("paintbrushTool"));
        selectedToolClass = 'PbTl';
        boss.SetToolbarID();
        standin::pasteboard::FillClipboardWithText("user text");
        std::string path = IMAGEEDITOR_BUNDLE;
        trl::InitValueAdjustment(path.data());
        ASSERT_TRUE(trl::AdjustStaticValue());
        RunFor(2.0);
        ASSERT_FALSE(trl::gRefreshing);
    }
    void TearDown() override
    {
        trl::TerminateValueAdjustment();
        boss.CancelTimedExec();
        boss.SetWaitForRefresh(false);
        boss.SetToolbarWasEdited(false);
        trl::vc.setToolbarID(29);
        trl::ReleaseHeldSuites();
    }
    static void RunFor(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 100)); ++step) {
            standin::events::RunUntilIdle();
            standin::Clock::Advance(0.01);
        }
        standin::events::RunUntilIdle();
    }
    static double Diameter() { return host::Brush().at("masterDiameter").value; }

    trelvo::test::TempEnvironment env;
    suitehost::testing::InProcessImageEditor editor;
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
};

TEST_F(ConsumerEdition, ADiameterStepWaitsForTheHostsRedrawBeforeTheNext)
{
    ASSERT_EQ(Diameter(), 13);
    DisableScreenUpdates(); // the host cannot redraw yet
    trl::ScrollValue(1, 3);
    EXPECT_EQ(Diameter(), 16);
    EXPECT_TRUE(boss.WaitForRefresh());
    trl::ScrollValue(1, 3);
    EXPECT_EQ(Diameter(), 16);
    EnableScreenUpdates();
    RunFor(0.1);
    EXPECT_FALSE(boss.WaitForRefresh());
    trl::ScrollValue(1, 3);
    EXPECT_EQ(Diameter(), 19);
}

TEST_F(ConsumerEdition, TheHandLeavingWritesAPendingValueAtOnce)
{
    ASSERT_TRUE(trl::ui->SetAttribute(3));
    RunFor(1.0);
    ASSERT_EQ(host::Options().at("paintbrushTool.opacity"), 100);
    trl::ScrollValue(-1, 3);
    RunFor(0.2);
    trl::ScrollValue(0, 1);
    // The options-bar write takes about half a second of the host's time; the image editor's
    // edition would only begin it a second after the hand left.
    RunFor(0.7);
    EXPECT_EQ(host::Options().at("paintbrushTool.opacity"), 97);
}

}

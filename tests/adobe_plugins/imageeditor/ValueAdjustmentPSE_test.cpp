// The consumer edition's build of the value adjustment: its own preference domain and splash, a
// pending value written as soon as the hand leaves the device, and a diameter step that waits for
// the host's redraw.
#include "value_adjustment_fixture.h"

#include <filesystem>

namespace {

using namespace value_adjustment_test;
using ConsumerEdition = ValueAdjustment;

TEST_F(ConsumerEdition, TheSplashIsTheEditionsAndRecordedInItsDomain)
{
    ASSERT_TRUE(trl::uiSplash);
    EXPECT_TRUE(std::filesystem::exists(env.home() / "Library/Preferences/com.karvesta.trelvo.pseplugin.plist"));
    EXPECT_FALSE(std::filesystem::exists(env.home() / "Library/Preferences/com.karvesta.trelvo.psplugin.plist"));
    trl::TerminateValueAdjustment();
    Start();
    EXPECT_FALSE(trl::uiSplash);
}

TEST_F(ConsumerEdition, TheHandLeavingWritesAtOnce)
{
    SwitchOn();
    Choose(3);
    Step(-1, 4);
    HandLeaves();
    EXPECT_EQ(trl::gValueAdjState.pendingWrites, 0);
    RunFor(0.5);
    EXPECT_EQ(Opacity(), 96) << "written before the step's own second had passed";
}

TEST_F(ConsumerEdition, ADiameterStepWaitsForTheHostsRedrawBeforeTheNext)
{
    SwitchOn();
    ASSERT_EQ(Diameter(), 13);
    DisableScreenUpdates(); // the host cannot redraw yet
    Step(1, 3);
    EXPECT_EQ(Diameter(), 16);
    EXPECT_TRUE(trl::PSUIBoss::Instance().WaitForRefresh());
    Step(1, 3);
    EXPECT_EQ(Diameter(), 16);
    EnableScreenUpdates();
    RunFor(0.1);
    EXPECT_FALSE(trl::PSUIBoss::Instance().WaitForRefresh());
    Step(1, 3);
    EXPECT_EQ(Diameter(), 19);
}

}

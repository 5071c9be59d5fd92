// The manager's helper as the plug-in makes it at load: its Carbon handlers are installed once.

#include "IDZephrinManager.h"
#include "mac/IDZephrinMgrHelperMac.h"
#include "TrelvoPlugIn.h"

#include "standin/core.h"
#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

DEFINE_PLUGIN_IMPLEMENTATION_TABLE()
std::unique_ptr<PISocketServer> gSocketSvr;

namespace {

TEST(ZephrinMgrHelperMac, ASecondInstallationIsRefusedAndLeavesTheFirstInPlace)
{
    // The helper is reached through the manager's singleton as it was made at load; any helper
    // other than the Mac one stops the test here.
    auto* helper = dynamic_cast<qvx::IDZephrinMgrHelperMac*>(qvx::IDZephrinManager::_instance._helper.get());
    ASSERT_NE(helper, nullptr);
    // Installed at load.
    const EventHandlerRef device = helper->_zephrinHandlerRef;
    const EventHandlerRef context = helper->_contextHandlerRef;
    const EventHandlerRef feedback = helper->_feedbackViewHandlerRef;
    ASSERT_NE(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(feedback, nullptr);
    // Each of the three handlers is already installed, so each call returns
    // eventHandlerAlreadyInstalledErr, pinned to -9866 next, and the stored reference must stay
    // the one from load.
    EXPECT_EQ(helper->installZephrinHandler(), eventHandlerAlreadyInstalledErr);
    EXPECT_EQ(helper->installContextSwitchHandler(), eventHandlerAlreadyInstalledErr);
    EXPECT_EQ(helper->installFeedbackViewHandler(), eventHandlerAlreadyInstalledErr);
    EXPECT_EQ(eventHandlerAlreadyInstalledErr, -9866);
    EXPECT_EQ(helper->_zephrinHandlerRef, device);
    EXPECT_EQ(helper->_contextHandlerRef, context);
    EXPECT_EQ(helper->_feedbackViewHandlerRef, feedback);

    // The end-adjustment handler comes and goes with each adjustment.
    ASSERT_EQ(helper->installEndAdjustmentHandler(), noErr);
    // Unlike the other three handlers, this one starts uninstalled, so the first install succeeds
    // and stores a non-null reference.
    const EventHandlerRef end = helper->_endAdjHandlerRef;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(helper->installEndAdjustmentHandler(), -9866);
    EXPECT_EQ(helper->_endAdjHandlerRef, end);
    // Removal sets the stored reference back to null, and only then does a new install return
    // noErr again.
    helper->removeEndAdjustmentHandler();
    EXPECT_EQ(helper->_endAdjHandlerRef, nullptr);
    EXPECT_EQ(helper->installEndAdjustmentHandler(), noErr);
    // Removed again so that later tests find the end-adjustment handler uninstalled, as it is at
    // load.
    helper->removeEndAdjustmentHandler();
}

}

/*
 * Tests the FBAAlert family against standin::notification, which records each alert shown. The
 * fixture installs a bundle whose string table holds a single key. On teardown it dismisses every
 * alert, runs the main run loop once and requires FBAAlert::_openedCount to be zero again, so no
 * test may leave an alert open. The cases cover one open alert across kinds, install failures,
 * concurrent callers and the shortening of long text.
 */
#include "FBAAlert.h"
#include "bundle_fixture.h"

#include <standin/loop.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class Alerts : public ::testing::Test {
protected:
    // Clears what earlier tests recorded, so ShownAlerts counts this test's alerts only.
    void SetUp() override { standin::notification::Reset(); }
    void TearDown() override
    {
        standin::notification::DismissAll();
        // A dismissal completes only when the run loop delivers it; without this pass the count
        // check below would still see the alert open.
        standin::RunLoop::Main().RunOnce(0);
        standin::notification::Reset();
        ASSERT_EQ(trl::FBAAlert::_openedCount.load(), 0);
    }
    // Only AXOffWarning is localized, so every other kind falls back to its built-in English text.
    BundleFixture bundle{"\"AXOffWarning\" = \"Bitte Zugriff einschalten.\";\n"};
};

}

TEST_F(Alerts, OneOpenAtATimeAcrossKindsUntilDismissed)
{
    EXPECT_EQ(trl::NoPluginFBAAlert(5540).notifyUser(), noErr);
    // These calls, of the same kind and of another kind, come while the first alert is open: each
    // returns noErr and nothing more is shown.
    EXPECT_EQ(trl::NoPluginFBAAlert(5541).notifyUser(), noErr);
    EXPECT_EQ(trl::NavButton2MisusageFBAAlert().notifyUser(), noErr);
    auto shown = standin::notification::ShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    // The table lacks the key: the default text, with the system alert sound.
    EXPECT_EQ(shown[0].text, "The Trelvo plugin is not properly installed.");
    EXPECT_TRUE(shown[0].sound);
    EXPECT_EQ(trl::FBAAlert::_openedCount.load(), 1);

    // Dismiss followed by one run-loop pass frees the slot, so the next alert, of a different
    // kind, is shown.
    ASSERT_TRUE(standin::notification::Dismiss(shown[0].request));
    standin::RunLoop::Main().RunOnce(0);
    EXPECT_EQ(trl::FBAAlert::_openedCount.load(), 0);

    EXPECT_EQ(trl::AccessibilityOffFBAAlert().notifyUser(), noErr);
    shown = standin::notification::ShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Bitte Zugriff einschalten.");
}

TEST_F(Alerts, FailedInstallLeavesTheFamilyFreeToTryAgain)
{
    // On an install failure notifyUser returns the code (-50), nothing is shown and the open count
    // stays zero, so once installs succeed the next call shows its alert.
    standin::notification::SetInstallFailure(-50);
    EXPECT_EQ(trl::NoPluginFBAAlert(5540).notifyUser(), -50);
    EXPECT_TRUE(standin::notification::ShownAlerts().empty());
    EXPECT_EQ(trl::FBAAlert::_openedCount.load(), 0);
    standin::notification::SetInstallFailure(noErr);
    EXPECT_EQ(trl::NoPluginFBAAlert(5540).notifyUser(), noErr);
    EXPECT_EQ(standin::notification::ShownAlerts().size(), 1u);
}

TEST_F(Alerts, ConcurrentCallersShowOneAlert)
{
    std::vector<std::thread> threads;
    // Eight threads race on the same kind; whichever wins, exactly one alert may appear.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { trl::NavButton2MisusageFBAAlert().notifyUser(); });
    for (auto& t : threads)
        t.join();
    auto shown = standin::notification::ShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Multiple triggerpoints were accidentally activated.\n\nYou only need to lightly tap on "
                             "triggerpoint II to activate it.  Pushing down on it will cause multiple triggerpoints "
                             "to activate.");
}

TEST_F(Alerts, LongTextIsCutAtACharacterBoundary)
{
    // 254 ASCII bytes followed by two 2-byte UTF-8 characters make 258 bytes. The shown text is
    // the 254 'a's alone, so neither é survives and none is split.
    std::string text(254, 'a');
    text += "\xC3\xA9\xC3\xA9";
    PPx::CFString cf(text);
    EXPECT_EQ(trl::FBAAlert(cf.UseRef()).notifyUser(), noErr);
    auto shown = standin::notification::ShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, std::string(254, 'a'));
}

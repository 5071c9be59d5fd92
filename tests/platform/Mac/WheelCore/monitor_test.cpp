// A window owns its monitor.
#include "hudlet_fixture.h"

using namespace hudlet_test;

namespace {

using MonitorOwnership = HudletTest;

// One window goes through every SetMonitor case in turn, and each log records the deletion of the
// monitor built with it, so a double or missing delete shows up as a wrong count.
TEST_F(MonitorOwnership, ReplacingDeletesTheOldAndPointsTheNewAtTheWindow)
{
    auto window = ValueWindow();
    auto first = std::make_shared<Log>();
    auto second = std::make_shared<Log>();
    auto* monitor = new RecordingMonitor(first);
    window->SetMonitor(monitor);
    EXPECT_EQ(monitor->mHudlet, window.get());

    // Setting the monitor the window already holds must not delete it; the still-empty log shows
    // it is alive.
    window->SetMonitor(monitor);
    EXPECT_TRUE(first->empty());

    auto* next = new RecordingMonitor(second);
    window->SetMonitor(next);
    EXPECT_EQ(*first, Log { "deleted" });
    EXPECT_EQ(next->mHudlet, window.get());

    window->SetMonitor(nullptr);
    EXPECT_EQ(*second, Log { "deleted" });
    EXPECT_EQ(window->Monitor(), nullptr);

    // This monitor reuses the first log, so destroying the window adds a second "deleted" to it.
    window->SetMonitor(new RecordingMonitor(first));
    window.reset();
    EXPECT_EQ(*first, (Log { "deleted", "deleted" }));
}

TEST_F(MonitorOwnership, DefaultMonitorAcceptsEverything)
{
    auto window = ValueWindow();
    window->SetMonitor(new Trelvo::HudletMonitor);
    CommandSet::c_CommandType::c_DynamicAttribute size, opacity;
    size.set_Attribute(L"size");
    opacity.set_Attribute(L"opacity");
    window->AddAttribute(size);
    window->AddAttribute(opacity);
    EXPECT_TRUE(window->SetAttribute(2));
    window->SetValue(77);
    EXPECT_EQ(window->GetValue(), 77);
    EXPECT_EQ(GetControl32BitValue((*window)[Trelvo::Hudlet::kSlider]), 77);
}

}

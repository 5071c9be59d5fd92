// Repeated events said at most once a minute.

#include "CountedReport.h"

#include <gtest/gtest.h>

TEST(HostileLocalCountedReport, SaysTheFirstAtOnceThenEachMinutesCountOnce)
{
    using namespace std::chrono_literals;
    qvx::CountedReport report("refused", "connections from other users");
    const qvx::CountedReport::Time t0 = 1h;
    const std::string first = "refused 1 connections from other users in the last minute";
    EXPECT_EQ(report.due(t0), std::nullopt); // nothing counted
    EXPECT_EQ(report.add(t0), first);
    for (int i = 1; i <= 1000; ++i)
        EXPECT_EQ(report.add(t0 + i * 50ms), std::nullopt);
    EXPECT_EQ(report.dueAt(), t0 + 60s);
    EXPECT_EQ(report.due(t0 + 59s), std::nullopt);
    EXPECT_EQ(report.due(t0 + 60s), "refused 1000 connections from other users in the last minute");
    EXPECT_EQ(report.dueAt(), std::nullopt);
    EXPECT_EQ(report.due(t0 + 200s), std::nullopt);
    // After a quiet minute the next one is said at once again.
    EXPECT_EQ(report.add(t0 + 200s), first);
}

#pragma once
// The image editor with the plug-in's navigation and value adjustment in a probe process of its
// own, against a real, separate TrelvoHelper.

#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class DeviceProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe = std::make_unique<trelvo_helper::testing::ChildProcess>(
            std::vector<std::string> {NAVIGATION_PROBE, env.root().string()});
        // No preferences file yet: the start says so on standard output.
        EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "getZoomWithScrollWheel open error path=" + env.home().string()
                + "/Library/Preferences/Adobe Photoshop CS2 Settings/Adobe Photoshop CS2 Prefs.psp");
        ASSERT_EQ(probe->ReadLine().value_or("(nothing)"), "init");
        const auto line = probe->ReadLine().value_or("(nothing)");
        ASSERT_EQ(line.rfind("registered ", 0), 0u) << line;
        client = line.substr(11);
        ASSERT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 0 0");
        ASSERT_EQ(probe->ReadLine().value_or("(nothing)"), "diameter 13");
        ASSERT_EQ(probe->ReadLine().value_or("(nothing)"), "opacity 100");
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const std::string& line : seen)
                std::printf("probe: %s\n", line.c_str());
    }
    // One device record at the helper: CODE VALUE X Y Z TRIGGERS CLIENT.
    void Inject(const std::vector<std::string>& record)
    {
        std::vector<std::string> command {"record"};
        command.insert(command.end(), record.begin(), record.end());
        command.push_back(client);
        EXPECT_EQ(helper->Control(command), "sent 1\n");
    }
    // Reads the probe's lines until this one; false when it does not come.
    bool AwaitLine(const std::string& wanted)
    {
        for (int i = 0; i < 50; ++i) {
            const auto line = probe->ReadLine(5.0);
            if (!line)
                return false;
            seen.push_back(*line);
            if (*line == wanted)
                return true;
        }
        return false;
    }
    // "lights=on" or "lights=off".
    std::string Lights()
    {
        const std::string state = helper->Control({"state"});
        return state.substr(0, state.find(' '));
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<trelvo_helper::testing::HelperProcess> helper = std::make_unique<trelvo_helper::testing::HelperProcess>();
    std::unique_ptr<trelvo_helper::testing::ChildProcess> probe;
    std::string client;
    std::vector<std::string> seen;
};

// Device navigation in an image-editor process of its own against a real, separate TrelvoHelper.

#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using trelvo_helper::testing::ChildProcess;
using trelvo_helper::testing::HelperProcess;

class NavigationDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe = std::make_unique<ChildProcess>(std::vector<std::string> {NAVIGATION_PROBE});
        // No preferences file yet: the start says so on standard output.
        EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "getZoomWithScrollWheel open error path=" + env.home().string()
                + "/Library/Preferences/Adobe Photoshop CS2 Settings/Adobe Photoshop CS2 Prefs.psp");
        ASSERT_EQ(probe->ReadLine().value_or("(nothing)"), "init");
        const auto line = probe->ReadLine().value_or("(nothing)");
        ASSERT_EQ(line.rfind("registered ", 0), 0u) << line;
        client = line.substr(11);
        ASSERT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 0 0");
    }
    // One device record at the helper: CODE VALUE X Y Z TRIGGERS CLIENT.
    void Inject(const std::vector<std::string>& record)
    {
        std::vector<std::string> command {"record"};
        command.insert(command.end(), record.begin(), record.end());
        command.push_back(client);
        EXPECT_EQ(helper->Control(command), "sent 1\n");
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<HelperProcess> helper = std::make_unique<HelperProcess>();
    std::unique_ptr<ChildProcess> probe;
    std::string client;
};

TEST_F(NavigationDevice, TheImageEditorRegistersAndAPanRecordMovesTheDocument)
{
    const auto clients = helper->Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_NE(clients[0].find("kind=2 mask=0x00000f03 signature=8BIM"), std::string::npos) << clients[0];
    // Pan down with y 1920 reaches the plug-in as 120: 120² / 7200 = 2 units, by a thumb drag.
    Inject({"15", "1", "0", "1920", "0", "0"});
    EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 0 2");
    Inject({"17", "1", "1920", "0", "0", "0"});
    EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 2 2");
    // A ring step while the value adjustment is off reaches nothing.
    Inject({"11", "3", "0", "0", "0", "0"});
    Inject({"14", "1", "0", "1920", "0", "0"});
    EXPECT_EQ(probe->ReadLine().value_or("(nothing)"), "scroll 2 0");
    Inject({"14", "0", "0", "0", "0", "0"});
}

}

// The command server in each program that serves one, as real processes: the image-editor plug-in
// in its host, the media-player helper and the page-layout plug-in in its host, each against a
// client that never reads its replies; and the image editor's replies while its toolbar operation
// runs, asked through the core's own command client.

#include "CommandClient.h"
#include "non_reader.h"
#include "page_layout_host/host_process.h"
#include "suitehost/host_process.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using trelvo_helper::testing::ChildProcess;

void ExpectNonReaderClosedAndOthersServed(const char* server, const non_reader::Figures& figures)
{
    non_reader::Print(server, figures);
    EXPECT_TRUE(figures.closedByServer) << server;
    EXPECT_GT(figures.othersAsked, 5) << server;
    EXPECT_TRUE(non_reader::OthersServed(figures)) << server;
}

class HostileLocalNonReader : public ::testing::Test {
protected:
    trelvo::test::TempEnvironment env;
    const int port = runtime_test::FreePort();
};

TEST_F(HostileLocalNonReader, TheImageEditorPlugInStaysAnswering)
{
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.psplugin", 5540, port);
    suitehost::testing::HostProcess host((env.root() / "Applications").string(), { PS_BUNDLE });
    ExpectNonReaderClosedAndOthersServed("image-editor plug-in", non_reader::Run(port, "Unknown=1", "PIResult=0", 30));
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(HostileLocalNonReader, ThePageLayoutPlugInStaysAnswering)
{
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.InDesign", 5542, port);
    page_layout_host::testing::HostProcess host({ "--plugin", TRELVO_INDESIGN_BUNDLE });
    ExpectNonReaderClosedAndOthersServed("page-layout plug-in", non_reader::Run(port, "Unknown=1", "PIResult=0", 30));
    EXPECT_EQ(host.Quit(), 0);
}

TEST_F(HostileLocalNonReader, TheMediaPlayerHelperStaysAnswering)
{
    constexpr int kHelperPort = 5543;
    // The fixed port may still be held by a helper another test just ended.
    std::unique_ptr<ChildProcess> helper;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (bool serving = false; !serving && std::chrono::steady_clock::now() < giveUp;) {
        helper = std::make_unique<ChildProcess>(std::vector<std::string> { ITUNES_HELPER }, std::vector<std::string> {}, true);
        for (auto line = helper->ReadLine(); line; line = helper->ReadLine()) {
            if (line->find("socket server startup result") != std::string::npos) {
                serving = line->find("result: 1") != std::string::npos;
                break;
            }
        }
        if (!serving) {
            helper->Wait(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ExpectNonReaderClosedAndOthersServed("media-player helper",
        non_reader::Run(kHelperPort, "Unknown=1", "PIResult=0", 30));
}

// The panel read a "DynamicBegin" starts runs for 0.8 s; what comes meanwhile must still get its
// reply (the core counts a missing one as a failed command).
TEST(HostileLocalToolbarOperation, EveryRequestIsAnsweredWhileItRuns)
{
    trelvo::test::TempEnvironment env;
    const int port = runtime_test::FreePort();
    runtime_test::RecordingDispatcher core;
    runtime_test::EventServer events(core);
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.psplugin", 5540, port);
    runtime_test::WritePortPreference(env, "com.karvesta.trelvo.orbimenuhelper", 5539, events.port());
    suitehost::testing::HostProcess host((env.root() / "Applications").string(), { PS_BUNDLE });
    qvx::CommandClient client;
    const char* sequences[][3] = {
        { "DynamicBegin=paintbrushTool,masterDiameter,px", "DynamicBegin=paintbrushTool,masterDiameter,px", nullptr },
        { "DynamicBegin=paintbrushTool,masterDiameter,px", "DynamicChange=30", "DynamicEnd=Done" },
        { "DynamicChange=31", "DynamicEnd=Abort", nullptr },
    };
    for (const auto& sequence : sequences) {
        for (const char* request : sequence) {
            if (request) {
                EXPECT_EQ(client.SendMenuCommand("Photoshop", request), 0) << request;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(host.Quit(), 0);
}

}

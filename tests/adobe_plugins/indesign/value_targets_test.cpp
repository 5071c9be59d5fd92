// A local client sends a value that is no finite number to each running program that takes the
// core's values: each answers 2 and keeps what it had, and a later finite value still lands.

#include "media_player/control.h"
#include "page_layout_host/host_process.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

namespace {

using page_layout_host::testing::HostProcess;
using trelvo_helper::testing::ChildProcess;

const char* const kNotFinite[] = { "nan", "-NaN", "nan(1)", "inf", "-infinity", "1e999", "-1e999" };

// A running program that takes values on its command port.
struct ValueTarget {
    std::string name;
    int port = 0;
    std::string begin;                // the request that opens a value session
    std::string finite;               // a value the target takes
    std::string afterFinite;          // what it then shows
    std::string next;                 // another one, taken after the refusals
    std::string afterNext;
    std::function<std::string()> now; // what it shows now
};

std::string Reply(const page_layout_host::CommandReply& reply, const std::string& prefix)
{
    return reply.text.rfind(prefix, 0) == 0 ? reply.text.substr(prefix.size(), reply.text.size() - prefix.size() - 1)
                                            : std::string();
}

class ValueTargets : public ::testing::Test {
protected:
    // The page-layout host with the plug-in and a selected rectangle at 500,0.
    ValueTarget PageLayout()
    {
        const int port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.InDesign", 5542, port);
        layout = std::make_unique<HostProcess>(std::vector<std::string> { "--plugin", TRELVO_INDESIGN_BUNDLE });
        const std::string doc = Reply(layout->Do("new"), "document ");
        const std::string spread = Reply(layout->Do("spread " + doc + " -612 -396 612 396 1000 0"), "spread ");
        layout->Do("page " + doc + " " + spread + " 388 -396 1000 396");
        const std::string item = Reply(layout->Do("item " + doc + " " + spread + " graphic 0 0 100 50 x=500 y=0"), "item ");
        layout->Do("select " + doc + " 1 " + item);
        return { "page layout", port, "DynamicBegin=0,0", "600", "550,0,650,50", "650", "600,0,700,50", [this, item] {
                    std::smatch match;
                    const std::string state = layout->State();
                    const std::regex line("item " + item + " graphic [^\\n]* bounds ([^ \\n]+)");
                    return std::regex_search(state, match, line) ? match[1].str() : std::string("none");
                } };
    }

    // The media-player helper on its fixed port, with the player at volume 40.
    ValueTarget MediaPlayer()
    {
        player = std::make_unique<ChildProcess>(std::vector<std::string> { MEDIA_PLAYER, "--volume", "40" });
        EXPECT_EQ(player->ReadLine(), "ready");
        // The fixed port may still be held by an earlier run's helper: waited for.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            helper = std::make_unique<ChildProcess>(std::vector<std::string> { ITUNES_HELPER },
                                                    std::vector<std::string> {}, true);
            std::string result;
            for (auto line = helper->ReadLine(); line && result.empty(); line = helper->ReadLine())
                if (line->find("socket server startup result") != std::string::npos)
                    result = *line;
            if (result.find("result: 1") != std::string::npos)
                break;
            helper->Wait(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < giveUp);
        return { "media player", 5543, "DynamicBegin=Volume,0", "30", "30", "35", "35", [this] {
                    return std::to_string(media_player::GetVolume(player->pid()).value_or(-1));
                } };
    }

    trelvo::test::TempEnvironment env;
    runtime_test::RecordingDispatcher core;
    runtime_test::EventServer events { core, 5539 };
    std::unique_ptr<HostProcess> layout;
    std::unique_ptr<ChildProcess> player;
    std::unique_ptr<ChildProcess> helper;
};

TEST_F(ValueTargets, AValueThatIsNoFiniteNumberIsRefusedAndChangesNothing)
{
    for (const ValueTarget& target : { PageLayout(), MediaPlayer() }) {
        SCOPED_TRACE(target.name);
        const int fd = runtime_test::RawConnect(target.port);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(runtime_test::RawExchange(fd, target.begin), "PIResult=0");
        EXPECT_EQ(runtime_test::RawExchange(fd, "DynamicChange=" + target.finite), "PIResult=0");
        ASSERT_EQ(target.now(), target.afterFinite);
        for (const char* value : kNotFinite) {
            EXPECT_EQ(runtime_test::RawExchange(fd, std::string("DynamicChange=") + value), "PIResult=2") << value;
            EXPECT_EQ(target.now(), target.afterFinite) << value;
        }
        // The item is still whole: the next finite value lands.
        EXPECT_EQ(runtime_test::RawExchange(fd, "DynamicChange=" + target.next), "PIResult=0");
        EXPECT_EQ(target.now(), target.afterNext);
        close(fd);
    }
}

}

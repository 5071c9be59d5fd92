#include <standin/loop.h>
#include <standin/notification.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>
#include <testsupport/temp_environment.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <unistd.h>

namespace {

int g_responses = 0;
void CountResponse(NMRec*)
{
    ++g_responses;
}

NMRec MakeRequest(StringPtr text)
{
    NMRec request{};
    request.qType = nmType;
    // The test expects a request built this way to be shown with sound.
    request.nmSound = reinterpret_cast<char**>(-1);
    request.nmStr = text;
    request.nmResp = NewNMUPP(CountResponse);
    return request;
}

// Sends one frame to this process's own socket from another thread, serving the socket meanwhile.
standin::Frame AskSelf(const standin::Frame& question)
{
    // The channel is used from another thread because this process's socket is served on the main
    // loop, which the loop below runs in 10 ms passes until the answer arrives. An empty frame
    // means the open, send or receive failed; the receive gives up after 10 s.
    auto answer = std::async(std::launch::async, [question] {
        auto channel = standin::ProcessChannel::Open(getpid());
        if (!channel || !channel->Send(question))
            return standin::Frame{};
        return channel->Receive(standin::Clock::Now() + 10).value_or(standin::Frame{});
    });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        standin::RunLoop::Main().RunOnce(0.01);
    return answer.get();
}

}

TEST(NotificationManager, RecordsUntilDismissedAndRunsTheResponseOnTheMainLoop)
{
    standin::notification::Reset();
    g_responses = 0;
    // The first byte is the text length, so the shown text is Hello.
    unsigned char text[] = "\005Hello";
    NMRec request = MakeRequest(text);
    EXPECT_EQ(NMInstall(&request), noErr);
    // Installing a record that is already installed is refused.
    EXPECT_EQ(NMInstall(&request), paramErr);
    auto shown = standin::notification::ShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Hello");
    EXPECT_TRUE(shown[0].sound);

    ASSERT_TRUE(standin::notification::Dismiss(&request));
    EXPECT_FALSE(standin::notification::Dismiss(&request));
    // Dismissing does not call the response at once; it runs on the next pass of the main loop.
    EXPECT_EQ(g_responses, 0);
    standin::RunLoop::Main().RunOnce(0);
    EXPECT_EQ(g_responses, 1);

    NMRec wrong = MakeRequest(text);
    wrong.qType = 0;
    EXPECT_EQ(NMInstall(&wrong), nmTypErr);
    // Forces the next install to fail with the given status.
    standin::notification::SetInstallFailure(-108);
    EXPECT_EQ(NMInstall(&request), -108);
    standin::notification::Reset();
    // After Reset the record is unknown, so removing it fails.
    EXPECT_EQ(NMRemove(&request), nmTypErr);
}

TEST(NotificationManager, AlertsAreVisibleAndDismissableOverTheProcessSocket)
{
    trelvo::test::TempEnvironment env;
    auto registration = standin::RegisterProcess("NotificationTest", 'NTst', "org.trelvo.test.notification");
    standin::notification::Reset();
    g_responses = 0;
    unsigned char text[] = "\004Look";
    NMRec request = MakeRequest(text);
    ASSERT_EQ(NMInstall(&request), noErr);

    standin::Frame list = AskSelf({standin::notification::kListAlertsFrame, {}});
    ASSERT_EQ(list.kind, standin::notification::kListAlertsFrame);
    // 16 bytes: the count of alerts comes first, and the alert text starts at byte 12.
    ASSERT_EQ(list.payload.size(), 4u + 4u + 4u + 4u);
    EXPECT_EQ(standin::GetU32(list.payload.data()), 1u);
    EXPECT_EQ(std::string(list.payload.begin() + 12, list.payload.end()), "Look");

    standin::Bytes position;
    standin::PutU32(position, 0);
    // Dismisses the alert at position 0. The reply is 1 when an alert was dismissed and 0 when
    // there was none.
    standin::Frame dismissed = AskSelf({standin::notification::kDismissAlertFrame, position});
    ASSERT_EQ(dismissed.payload.size(), 4u);
    EXPECT_EQ(standin::GetU32(dismissed.payload.data()), 1u);
    standin::RunLoop::Main().RunOnce(0);
    EXPECT_EQ(g_responses, 1);
    EXPECT_TRUE(standin::notification::ShownAlerts().empty());
    standin::Frame again = AskSelf({standin::notification::kDismissAlertFrame, position});
    ASSERT_EQ(again.payload.size(), 4u);
    EXPECT_EQ(standin::GetU32(again.payload.data()), 0u);
}

/*
 * Tests the event-passing layer by sending each event to this same process: a worker thread calls
 * AESendMessage while the test thread turns the run loop that receives the event and runs the
 * installed handler. SetUp registers the process so events addressed to its pid can be delivered.
 * Serve keeps the loop turning until the sender's future is ready. TearDown removes both handlers
 * the tests may install and switches the clock back to real time, so no test leaks state into the
 * next.
 */
#include "standin/ae.h"
#include "standin/ae/receive.h"
#include "standin/loop.h"
#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "testsupport/temp_environment.h"

#include <future>
#include <gtest/gtest.h>
#include <cerrno>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a sender on another thread while this thread's loop receives, as two processes would.
class AppleEvents : public ::testing::Test {
protected:
    // The registration is kept for the whole test, so this process stays addressable until the
    // fixture is destroyed.
    void SetUp() override { registration = standin::RegisterProcess("Receiver", 'RCVR', ""); }
    void TearDown() override
    {
        standin::ae::RemoveHandler('test', 'echo');
        standin::ae::RemoveHandler('test', 'hang');
        // Only the timeout test turns the virtual clock on, but resetting it here always leaves
        // the next test on real time.
        standin::Clock::UseVirtual(false);
    }

    template<typename T>
    T Serve(std::future<T>& pending)
    {
        // Turns the loop at most 400 times of up to 0.01 s each, about four seconds, and stops
        // early once the sender's result is ready.
        for (int i = 0; i < 400 && pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready; ++i)
            standin::RunLoop::Current().RunOnce(0.01);
        // If the loop stopped without a result, get() blocks until the sender finishes on its own.
        return pending.get();
    }

    // Addresses the event by process serial number, with the pid in the low half and zero in the
    // high half; the default pid makes the event come back to this process.
    static AppleEvent MakeEvent(AEEventID id, pid_t pid = getpid())
    {
        ProcessSerialNumber psn { 0, UInt32(pid) };
        AEAddressDesc address;
        EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
        AppleEvent event;
        EXPECT_EQ(AECreateAppleEvent('test', id, &address, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        // The event keeps the target address, so the temporary descriptor is disposed once the
        // event exists.
        AEDisposeDesc(&address);
        return event;
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<standin::ProcessRegistration> registration;
};

TEST_F(AppleEvents, WaitReplyCarriesParametersBothWays)
{
    ProcessSerialNumber seen_sender {};
    standin::ae::InstallHandler('test', 'echo', [&](const AppleEvent& event, AppleEvent& reply) {
        UInt8 record[5] = {};
        Size size = 0;
        DescType type = 0;
        // A 'REC5' parameter of five bytes goes in and comes back unchanged in type and size.
        OSErr err = AEGetParamPtr(&event, keyDirectObject, 'REC5', &type, record, sizeof record, &size);
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(size, 5);
        SInt32 value = 0;
        EXPECT_EQ(AEGetParamPtr(&event, 'valu', typeSInt32, nullptr, &value, 4, nullptr), noErr);
        AEGetAttributePtr(&event, keyOriginalAddressAttr, typeProcessSerialNumber, nullptr, &seen_sender, 8, nullptr);
        UInt8 answer[5];
        // Reverses the record and adds the value: with {1,2,3,4,5} and 10 the answer is
        // {15,14,13,12,11}.
        for (int i = 0; i < 5; ++i)
            answer[i] = UInt8(record[4 - i] + value);
        return AEPutParamPtr(&reply, keyDirectObject, 'REC5', answer, 5);
    });
    AppleEvent event = MakeEvent('echo');
    const UInt8 record[5] = { 1, 2, 3, 4, 5 };
    SInt32 value = 10;
    ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, 'REC5', record, 5), noErr);
    ASSERT_EQ(AEPutParamPtr(&event, 'valu', typeSInt32, &value, 4), noErr);
    AppleEvent reply { typeNull, nullptr };
    // The sender waits for the reply on its own thread, because the reply can only be produced by
    // this thread's run loop inside Serve.
    auto pending = std::async(std::launch::async, [&] { return AESendMessage(&event, &reply, kAEWaitReply, 60); });
    ASSERT_EQ(Serve(pending), noErr);

    UInt8 answer[8] = {};
    Size size = 0;
    // Only three bytes fit the given length, so answer holds 15, 14, 13 and answer[3] keeps its
    // zero.
    EXPECT_EQ(AEGetParamPtr(&reply, keyDirectObject, 'REC5', nullptr, answer, 3, &size), noErr);
    EXPECT_EQ(size, 5); // the full size is reported, only 3 bytes copied
    EXPECT_EQ(answer[0], 15);
    EXPECT_EQ(answer[2], 13);
    EXPECT_EQ(answer[3], 0);
    // A 'REC5' value cannot be read back as typeSInt32, and a missing keyword is reported as not
    // found.
    EXPECT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeSInt32, nullptr, answer, 4, nullptr), errAECoercionFail);
    EXPECT_EQ(AEGetParamPtr(&reply, 'none', typeWildCard, nullptr, answer, 4, nullptr), errAEDescNotFound);
    EXPECT_EQ(seen_sender.lowLongOfPSN, UInt32(getpid()));
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    EXPECT_EQ(reply.dataHandle, nullptr);
}

TEST_F(AppleEvents, UnknownEventIsAnsweredWithAnError)
{
    // A handler exists only for 'echo', so the 'nope' event reaches no handler, and the reply
    // carries the error number instead of a send failure.
    standin::ae::InstallHandler('test', 'echo', [](const AppleEvent&, AppleEvent&) { return noErr; });
    AppleEvent event = MakeEvent('nope');
    AppleEvent reply;
    auto pending = std::async(std::launch::async, [&] { return AESendMessage(&event, &reply, kAEWaitReply, 60); });
    ASSERT_EQ(Serve(pending), noErr);
    SInt32 error = 0;
    EXPECT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr), noErr);
    EXPECT_EQ(error, errAEEventNotHandled);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
}

TEST_F(AppleEvents, NoReplyAndQueuedReplyReturnOnceDeliveredAndTheHandlerRunsLater)
{
    // Both modes are checked: the send returns once the event is delivered, before the handler has
    // run.
    for (AESendMode mode : { kAENoReply, kAEQueueReply }) {
        SCOPED_TRACE(mode);
        int handled = 0;
        // Each pass installs a new handler whose counter starts at zero.
        standin::ae::InstallHandler('test', 'echo', [&](const AppleEvent&, AppleEvent&) {
            ++handled;
            return noErr;
        });
        AppleEvent event = MakeEvent('echo');
        AppleEvent reply {};
        EXPECT_EQ(AESendMessage(&event, &reply, mode, kAEDefaultTimeout), noErr);
        EXPECT_EQ(reply.descriptorType, typeNull);
        EXPECT_EQ(handled, 0);
        // Further loop turns run the queued event; the count must reach exactly one.
        for (int i = 0; i < 100 && !handled; ++i)
            standin::RunLoop::Current().RunOnce(0.01);
        EXPECT_EQ(handled, 1);
        AEDisposeDesc(&event);
    }
}

TEST_F(AppleEvents, SilentTargetTimesOutAfterTheGivenTicks)
{
    standin::Clock::UseVirtual(true);
    bool received = false;
    standin::ae::InstallHandler('test', 'hang', [&](const AppleEvent&, AppleEvent&) {
        received = true;
        // The handler takes the event but never answers, so only the timeout can end the sender's
        // wait.
        return standin::ae::kHandlerDoesNotAnswer;
    });
    AppleEvent event = MakeEvent('hang');
    AppleEvent reply;
    auto pending = std::async(std::launch::async, [&] { return AESendMessage(&event, &reply, kAEWaitReply, 15); });
    for (int i = 0; i < 400 && !received; ++i)
        standin::RunLoop::Current().RunOnce(0.01);
    ASSERT_TRUE(received);
    // Virtual time moves 14 of the 15 ticks, so the sender is still waiting after 30 ms of real
    // time.
    standin::Clock::Advance(14 * standin::kSecondsPerTick);
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    // Another 1.5 ticks brings the total to 15.5, past the 15-tick limit, and the send ends with
    // errAETimeout.
    standin::Clock::Advance(1.5 * standin::kSecondsPerTick);
    EXPECT_EQ(pending.get(), errAETimeout);
    AEDisposeDesc(&event);
}

TEST_F(AppleEvents, TargetThatIsNotRunningGivesProcNotFound)
{
    // The child exits at once and is reaped, so its pid names no running process.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    AppleEvent event = MakeEvent('echo', child);
    AppleEvent reply;
    EXPECT_EQ(AESendMessage(&event, &reply, kAEWaitReply, 15), procNotFound);
    // With no reply wanted, a null reply pointer is accepted, and the missing target is still
    // reported.
    EXPECT_EQ(AESendMessage(&event, nullptr, kAENoReply, kAEDefaultTimeout), procNotFound);
    AEDisposeDesc(&event);
}

TEST_F(AppleEvents, MalformedEventFrameIsDropped)
{
    standin::ae::InstallHandler('test', 'echo', [](const AppleEvent&, AppleEvent&) { return noErr; });
    // Opens a raw channel to this process, so a frame can be written directly without going
    // through AESendMessage.
    auto channel = standin::ProcessChannel::Open(getpid());
    ASSERT_TRUE(channel);
    standin::Bytes payload;
    standin::PutU32(payload, 'test');
    standin::PutU32(payload, 'echo');
    standin::PutU32(payload, 1);
    standin::PutU32(payload, 0);
    standin::PutU32(payload, kAEWaitReply);
    standin::PutU32(payload, 1);      // one parameter...
    standin::PutU32(payload, '----');
    standin::PutU32(payload, 'long');
    // The parameter claims 400 bytes but the payload ends here, so the frame cannot be read in
    // full.
    standin::PutU32(payload, 400);    // ...claiming more bytes than follow
    ASSERT_TRUE(channel->Send({ 'aevt', payload }));
    for (int i = 0; i < 10; ++i)
        standin::RunLoop::Current().RunOnce(0.01);
    // The receiver sends no reply to the broken frame.
    EXPECT_FALSE(channel->TryReceive());
    char byte;
    ssize_t n = recv(channel->fd(), &byte, 1, MSG_DONTWAIT);
    // Reading zero bytes (end of stream) or failing with anything but EAGAIN shows the receiver
    // closed the connection instead of keeping it open.
    EXPECT_TRUE(n == 0 || (n < 0 && errno != EAGAIN)) << "connection still open";
}

}

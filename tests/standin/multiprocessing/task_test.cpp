/*
 * Checks MPCreateTask: a task runs its entry point on a new thread with the requested stack,
 * reports its end on an optional termination queue, and can run its own event loop. Each test
 * hands the entry point a probe struct through the parameter pointer and reads results back
 * through promises. This lets the test thread wait with a time limit instead of sleeping.
 * MPCreateQueue, MPWaitOnQueue and MPDeleteQueue carry the termination message, and unknown or
 * deleted queue IDs are refused with kMPInvalidIDErr.
 */
#include "standin/events.h"
#include "standin/multiprocessing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <pthread.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Filled in by MeasureStack on the task's thread. creator is set before the task starts, so the
// comparison made there is meaningful.
struct StackProbe {
    std::promise<std::size_t> stack_size;
    std::thread::id creator;
    bool on_other_thread = false;
};

OSStatus MeasureStack(void* raw)
{
    auto* probe = static_cast<StackProbe*>(raw);
    probe->on_other_thread = std::this_thread::get_id() != probe->creator;
    pthread_attr_t attributes;
    std::size_t size = 0;
    // pthread_getattr_np reports the calling thread's stack. If it fails, the size stays 0, which
    // fails the lower bound in the test.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    probe->stack_size.set_value(size);
    return noErr;
}

TEST(MPCreateTask, RunsOnAThreadOfItsOwnWithTheRequestedStack)
{
    for (ByteCount requested : { ByteCount(512000), ByteCount(2 * 1024 * 1024) }) {
        StackProbe probe;
        probe.creator = std::this_thread::get_id();
        auto size = probe.stack_size.get_future();
        MPTaskID task = nullptr;
        ASSERT_EQ(MPCreateTask(MeasureStack, &probe, requested, nullptr, nullptr, nullptr, 0, &task), noErr);
        EXPECT_NE(task, nullptr);
        // Waits for the task to publish its measurement before reading it, instead of sleeping.
        ASSERT_EQ(size.wait_for(5s), std::future_status::ready);
        const std::size_t measured = size.get();
        // The thread library rounds up to whole pages.
        EXPECT_GE(measured, requested);
        // Up to 64 KiB above the request is tolerated; anything more means the request was not
        // applied.
        EXPECT_LT(measured, requested + 64 * 1024);
        EXPECT_TRUE(probe.on_other_thread);
    }
}

TEST(MPCreateTask, RefusesWhatItDoesNotProvide)
{
    StackProbe probe;
    // An ID never returned by MPCreateQueue, used here as a termination queue and then waited on.
    auto made_up = reinterpret_cast<MPQueueID>(0x7777);
    EXPECT_EQ(MPCreateTask(MeasureStack, &probe, 0, made_up, nullptr, nullptr, 0, nullptr), kMPInvalidIDErr);
    EXPECT_EQ(MPWaitOnQueue(made_up, nullptr, nullptr, nullptr, kDurationImmediate), kMPInvalidIDErr);
    // A nonzero options value and a null entry point both give paramErr.
    EXPECT_EQ(MPCreateTask(MeasureStack, &probe, 0, nullptr, nullptr, nullptr, 1, nullptr), paramErr);
    EXPECT_EQ(MPCreateTask(nullptr, &probe, 0, nullptr, nullptr, nullptr, 0, nullptr), paramErr);
}

struct GatedTask {
    std::promise<void> release;
    // Declared after release, so the promise already exists when its future is taken here.
    std::shared_future<void> released = release.get_future().share();
};

OSStatus WaitForRelease(void* raw)
{
    static_cast<GatedTask*>(raw)->released.wait();
    // -42 comes back as the result pointer on the termination queue.
    return -42;
}

// The termination message arrives only after the entry point has returned, so waiting for it
// joins the task.
TEST(MPCreateTask, TerminationQueueReceivesTheEndOfTheTask)
{
    MPQueueID queue = nullptr;
    ASSERT_EQ(MPCreateQueue(&queue), noErr);
    GatedTask gate;
    int marker = 0;
    // marker and gate are the two termination parameters, and they come back as first and second.
    ASSERT_EQ(MPCreateTask(WaitForRelease, &gate, 0, queue, &marker, &gate, 0, nullptr), noErr);
    // While the gate is closed nothing is queued, so a 20 ms wait times out.
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, 20), kMPTimeoutErr);

    gate.release.set_value();
    void* first = nullptr;
    void* second = nullptr;
    void* result = nullptr;
    ASSERT_EQ(MPWaitOnQueue(queue, &first, &second, &result, 5000), noErr);
    EXPECT_EQ(first, &marker);
    EXPECT_EQ(second, &gate);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(result), -42);

    ASSERT_EQ(MPDeleteQueue(queue), noErr);
    // A deleted queue ID is refused both for a second delete and for waiting.
    EXPECT_EQ(MPDeleteQueue(queue), kMPInvalidIDErr);
    EXPECT_EQ(MPWaitOnQueue(queue, nullptr, nullptr, nullptr, kDurationImmediate), kMPInvalidIDErr);
}

// The task's own event loop, run forever, services work other threads schedule on it.
struct LoopProbe {
    std::promise<EventLoopRef> loop;
    std::promise<std::thread::id> timer_thread;
    std::promise<OSStatus> ended;
};

void TimerFired(EventLoopTimerRef, void* raw)
{
    static_cast<LoopProbe*>(raw)->timer_thread.set_value(std::this_thread::get_id());
}

OSStatus RunOwnLoop(void* raw)
{
    auto* probe = static_cast<LoopProbe*>(raw);
    // Publishes the task's loop before running it forever; the status is set once the loop is
    // quit.
    probe->loop.set_value(GetCurrentEventLoop());
    probe->ended.set_value(RunCurrentEventLoop(kEventDurationForever));
    return noErr;
}

TEST(MPCreateTask, TaskRunsItsOwnEventLoopForever)
{
    LoopProbe probe;
    auto loop_future = probe.loop.get_future();
    auto timer_thread = probe.timer_thread.get_future();
    auto ended = probe.ended.get_future();
    ASSERT_EQ(MPCreateTask(RunOwnLoop, &probe, 512000, nullptr, nullptr, nullptr, 0, nullptr), noErr);
    ASSERT_EQ(loop_future.wait_for(5s), std::future_status::ready);
    EventLoopRef loop = loop_future.get();
    EXPECT_NE(loop, GetMainEventLoop());

    EventLoopTimerRef timer = nullptr;
    // Installed from the test thread on the task's loop; a zero delay and a zero interval make it
    // fire once.
    ASSERT_EQ(InstallEventLoopTimer(loop, 0, 0, TimerFired, &probe, &timer), noErr);
    ASSERT_EQ(timer_thread.wait_for(5s), std::future_status::ready);
    // The timer fired on the task's thread, not here.
    EXPECT_NE(timer_thread.get(), std::this_thread::get_id());
    EXPECT_EQ(ended.wait_for(50ms), std::future_status::timeout); // still running

    RemoveEventLoopTimer(timer);
    ASSERT_EQ(QuitEventLoop(loop), noErr);
    ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
    // Quitting makes the forever run return eventLoopQuitErr.
    EXPECT_EQ(ended.get(), eventLoopQuitErr);
}

}

/*
 * Exercises the run loop: each thread gets its own loop through Current, and the main thread's
 * loop is Main. A loop dispatches descriptor callbacks, posted work and timers. RunOnce does one
 * pass with a wait limit in seconds and returns whether anything ran, while Run keeps making
 * passes until Stop. The timer test swaps in a virtual clock that moves only when Clock::Advance
 * is called, so firings can be checked without sleeping.
 */
#include "standin/core.h"
#include "standin/loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

using standin::Clock;
using standin::RunLoop;

namespace {

// Turns the virtual clock on for its scope and back off at the end, so later tests see the real
// clock.
struct VirtualClock {
    VirtualClock() { Clock::UseVirtual(true); }
    ~VirtualClock() { Clock::UseVirtual(false); }
};

// Owns a pipe: the read end is watched, and writing one byte to the write end makes it readable.
struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
};

}

TEST(RunLoop, MainLoopIsTheMainThreadsCurrentLoop)
{
    EXPECT_EQ(&RunLoop::Current(), &RunLoop::Main());
    EXPECT_TRUE(RunLoop::Main().IsCurrent());
    RunLoop* other = nullptr;
    bool main_is_current_there = true;
    // A new thread gets a loop of its own, and Main is not current there.
    std::thread([&] {
        other = &RunLoop::Current();
        main_is_current_there = RunLoop::Main().IsCurrent();
    }).join();
    EXPECT_NE(other, &RunLoop::Main());
    EXPECT_FALSE(main_is_current_there);
}

TEST(RunLoop, DescriptorCallbacksRunUntilRemoved)
{
    auto& loop = RunLoop::Current();
    Pipe p;
    int calls = 0;
    auto id = loop.AddFd(p.fds[0], POLLIN, [&](short revents) {
        EXPECT_TRUE(revents & POLLIN);
        char c;
        ASSERT_EQ(read(p.fds[0], &c, 1), 1);
        ++calls;
    });
    // Nothing is readable yet, so a zero-wait pass runs nothing and returns false.
    EXPECT_FALSE(loop.RunOnce(0));
    ASSERT_EQ(write(p.fds[1], "x", 1), 1);
    // Waits up to one second. The written byte makes the callback run, and the callback reads it
    // back, so the pipe is empty again.
    EXPECT_TRUE(loop.RunOnce(1));
    EXPECT_EQ(calls, 1);
    loop.RemoveFd(id);
    ASSERT_EQ(write(p.fds[1], "x", 1), 1);
    // The second byte stays unread because the removed callback no longer runs.
    loop.RunOnce(0);
    EXPECT_EQ(calls, 1);
}

TEST(RunLoop, SourceRemovedByAnEarlierCallbackInThePassDoesNotRun)
{
    auto& loop = RunLoop::Current();
    Pipe a, b;
    RunLoop::Id id_b = 0;
    int b_calls = 0;
    // Both pipes are readable in the same pass. a's callback removes b before b's turn, so b must
    // be skipped even though it was ready.
    auto id_a = loop.AddFd(a.fds[0], POLLIN, [&](short) { loop.RemoveFd(id_b); });
    id_b = loop.AddFd(b.fds[0], POLLIN, [&](short) { ++b_calls; });
    ASSERT_EQ(write(a.fds[1], "x", 1), 1);
    ASSERT_EQ(write(b.fds[1], "x", 1), 1);
    loop.RunOnce(0);
    EXPECT_EQ(b_calls, 0);
    // b was already removed by a's callback, so this leaves the shared loop with neither source.
    loop.RemoveFd(id_a);
}

TEST(RunLoop, WorkPostedFromAnotherThreadRunsOnTheLoopsThread)
{
    auto& loop = RunLoop::Current();
    std::atomic<int> ran_on_loop_thread { 0 };
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            loop.Post([&] { ran_on_loop_thread += RunLoop::Main().IsCurrent() ? 1 : 0; });
        // The Stop is posted last, so a count of 100 shows every earlier post ran before Run
        // returned.
        loop.Post([&] { loop.Stop(); });
    });
    loop.Run();
    poster.join();
    EXPECT_EQ(ran_on_loop_thread.load(), 100);
}

TEST(RunLoop, TimersFollowTheVirtualClock)
{
    VirtualClock clock;
    auto& loop = RunLoop::Current();
    std::vector<int> fired;
    double now = Clock::Now();
    // An interval of 0 makes a one-shot timer; the second timer repeats every 0.5 s.
    loop.AddTimer(now + 1.0, 0, [&] { fired.push_back(1); });
    auto repeating = loop.AddTimer(now + 0.5, 0.5, [&] { fired.push_back(2); });

    // At the start time neither timer is due.
    EXPECT_FALSE(loop.RunOnce(0));
    Clock::Advance(0.5);
    loop.RunOnce(0);
    EXPECT_EQ(fired, (std::vector<int> { 2 }));
    Clock::Advance(0.5);
    loop.RunOnce(0);
    // At +1.0 both timers are due, and their order within the pass is not fixed, so the list is
    // sorted before comparing.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (std::vector<int> { 1, 2, 2 }));
    Clock::Advance(5.0);
    loop.RunOnce(0);
    // A repeating timer that fell behind fires once, not once per missed period; the one-shot is gone.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 2), 3);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 1), 1);

    // Moves the repeating timer 10 s ahead, so one more second brings nothing due.
    EXPECT_TRUE(loop.SetTimerNextFire(repeating, Clock::Now() + 10));
    Clock::Advance(1.0);
    EXPECT_FALSE(loop.RunOnce(0));
    loop.RemoveTimer(repeating);
    // A removed timer can no longer be moved.
    EXPECT_FALSE(loop.SetTimerNextFire(repeating, 0));
}

TEST(RunLoop, RealClockTimerEndsTheWait)
{
    auto& loop = RunLoop::Current();
    bool fired = false;
    // A real 10 ms timer must end Run's blocking wait; its callback then stops the loop.
    loop.AddTimer(Clock::Now() + 0.01, 0, [&] {
        fired = true;
        loop.Stop();
    });
    loop.Run();
    EXPECT_TRUE(fired);
}

TEST(RunLoop, StopEndsOnlyTheInnermostRun)
{
    auto& loop = RunLoop::Current();
    std::vector<std::string> trace;
    loop.Post([&] {
        trace.push_back("outer");
        loop.Post([&] {
            trace.push_back("inner");
            loop.Stop();
        });
        // A nested Run inside a posted callback: the inner Stop returns only this call, and the
        // outer Run keeps going.
        loop.Run();
        trace.push_back("inner ended");
        EXPECT_TRUE(loop.IsRunning());
        loop.Stop();
    });
    loop.Run();
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_EQ(trace, (std::vector<std::string> { "outer", "inner", "inner ended" }));
}

TEST(RunLoop, StopFromAnotherThreadWakesABlockedRun)
{
    std::atomic<RunLoop*> worker_loop { nullptr };
    std::atomic<bool> running { false };
    std::thread worker([&] {
        auto& loop = RunLoop::Current();
        // The flag is set only once the worker's loop has started dispatching, so the main thread
        // stops a loop that is already running.
        loop.Post([&] { running = true; });
        worker_loop = &loop;
        loop.Run();
    });
    while (!running)
        std::this_thread::yield();
    // A Stop from another thread must wake the blocked wait, or join would hang.
    worker_loop.load()->Stop();
    worker.join();
}

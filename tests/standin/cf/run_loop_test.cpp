#include <standin/cf.h>
#include <standin/loop.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

TEST(CFRunLoop, MainAndCurrentAreTheSameObjectOnTheMainThread)
{
    EXPECT_EQ(CFRunLoopGetCurrent(), CFRunLoopGetMain());
    CFRunLoopRef other = nullptr;
    // Any other thread gets its own loop, never the main one.
    std::thread([&] { other = CFRunLoopGetCurrent(); }).join();
    EXPECT_NE(other, CFRunLoopGetMain());
}

TEST(CFRunLoop, FdSourceFiresOnlyWhileAddedAndValid)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int fired = 0;
    bool closed = false;
    CFRunLoopSourceRef source = standin::cf::CreateFdSource(
        fds[0], POLLIN,
        [&](short) {
            char c;
            if (read(fds[0], &c, 1) == 1)
                ++fired;
        },
        [&] { closed = true; });
    // A byte is waiting, but the source is not yet in any loop. A zero-timeout run therefore times
    // out and the callback does not run.
    ASSERT_EQ(write(fds[1], "a", 1), 1);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut);
    EXPECT_EQ(fired, 0);

    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
    EXPECT_TRUE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes));
    // Because returnAfterSourceHandled is true, the run returns after the one read instead of
    // waiting out the second.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(fired, 1);

    // Invalidation calls the close callback. A later byte is no longer delivered, so fired stays
    // at 1.
    CFRunLoopSourceInvalidate(source);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(CFRunLoopSourceIsValid(source));
    ASSERT_EQ(write(fds[1], "b", 1), 1);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
    EXPECT_EQ(fired, 1);
    // A count of 1 shows that invalidation made the loop drop its reference.
    EXPECT_EQ(CFGetRetainCount(source), 1);
    CFRelease(source);
    close(fds[0]);
    close(fds[1]);
}

TEST(CFRunLoop, SignalledWorkRunsOnTheOwningThreadAndStopEndsRun)
{
    CFRunLoopSourceRef source = standin::cf::CreateSignalSource();
    std::atomic<std::thread::id> ran_on{};
    // Signalled before any loop holds the source: delivered once it is added.
    standin::cf::SignalSource(source, [&] { ran_on = std::this_thread::get_id(); });
    std::atomic<CFRunLoopRef> worker_loop{nullptr};
    std::thread worker([&] {
        CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
        // worker_loop is set only once this work runs inside CFRunLoopRun. Main waits for it, so
        // CFRunLoopStop reaches a loop that is already running.
        standin::cf::SignalSource(source, [&] { worker_loop = CFRunLoopGetCurrent(); });
        CFRunLoopRun();
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    });
    auto worker_id = worker.get_id();
    while (!worker_loop.load())
        std::this_thread::yield();
    CFRunLoopStop(worker_loop);
    worker.join();
    EXPECT_EQ(ran_on.load(), worker_id);
    EXPECT_EQ(CFGetRetainCount(source), 1);
    CFRelease(source);
}

TEST(CFRunLoop, VersionZeroSourcePerformsOncePerSignal)
{
    int performed = 0;
    CFRunLoopSourceContext context{};
    context.info = &performed;
    context.perform = [](void* info) { ++*static_cast<int*>(info); };
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    // A second signal before a run is absorbed, so the loop performs once.
    CFRunLoopSourceSignal(source);
    CFRunLoopSourceSignal(source);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(performed, 1);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

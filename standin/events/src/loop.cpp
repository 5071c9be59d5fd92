/*
 * Wraps a thread's RunLoop in an event loop record that carries a quit flag. The main thread's
 * record is a function static, and other threads get a thread_local one. Running clears the flag,
 * and QuitEventLoop sets it and stops the loop. The run functions then read the flag to choose
 * between eventLoopQuitErr and eventLoopTimedOutErr.
 */
#include "event_internal.h"

#include "standin/events/application_loop.h"
#include "standin/loop.h"

// The Carbon face of a thread's RunLoop.
struct OpaqueEventLoopRef {
    standin::RunLoop* loop;
    std::atomic<bool> quitRequested { false };
};

namespace standin::events::detail {

standin::RunLoop& LoopOf(EventLoopRef loop) { return *loop->loop; }

}

EventLoopRef GetMainEventLoop()
{
    static OpaqueEventLoopRef main { &standin::RunLoop::Main() };
    return &main;
}

EventLoopRef GetCurrentEventLoop()
{
    // On the main thread the shared main record is answered, so its quit flag is the one that
    // QuitApplicationEventLoop sets.
    if (standin::RunLoop::Main().IsCurrent())
        return GetMainEventLoop();
    thread_local OpaqueEventLoopRef current { &standin::RunLoop::Current() };
    return &current;
}

void RunApplicationEventLoop()
{
    EventLoopRef main = GetMainEventLoop();
    // Clearing first means a flag left over from an earlier quit is not taken as a quit of this
    // run.
    main->quitRequested = false;
    main->loop->Run();
}

void QuitApplicationEventLoop() { QuitEventLoop(GetMainEventLoop()); }

OSStatus QuitEventLoop(EventLoopRef loop)
{
    if (!loop)
        return paramErr;
    loop->quitRequested = true;
    loop->loop->Stop();
    return noErr;
}

OSStatus RunCurrentEventLoop(EventTimeout timeout)
{
    EventLoopRef current = GetCurrentEventLoop();
    current->quitRequested = false;
    auto& loop = *current->loop;
    if (timeout < 0) {
        loop.Run();
        // A negative timeout runs until the loop stops. The flag tells whether QuitEventLoop
        // caused the stop.
        return current->quitRequested ? eventLoopQuitErr : eventLoopTimedOutErr;
    }
    if (standin::Clock::IsVirtual()) {
        // Virtual time moves only when told to: do what is ready, let the time pass, and do what
        // became due.
        standin::events::RunUntilIdle();
        if (!current->quitRequested) {
            standin::Clock::Advance(timeout);
            standin::events::RunUntilIdle();
        }
        return current->quitRequested ? eventLoopQuitErr : eventLoopTimedOutErr;
    }
    // In real time, each pass waits at most the time left, clamped to 0. For example, a timeout of
    // 0.5 runs passes until 0.5 seconds have gone or a quit arrives, and a timeout of 0 still runs
    // one pass.
    const double deadline = standin::Clock::Now() + timeout;
    do {
        double left = deadline - standin::Clock::Now();
        loop.RunOnce(left > 0 ? left : 0);
        if (current->quitRequested)
            return eventLoopQuitErr;
    } while (standin::Clock::Now() < deadline);
    return eventLoopTimedOutErr;
}

EventTime GetCurrentEventTime() { return standin::Clock::Now(); }

namespace standin::events {

bool RunOnePass(double timeout) { return standin::RunLoop::Current().RunOnce(timeout); }

void BeginApplicationEventLoop() { GetMainEventLoop()->quitRequested = false; }

// Answers whether the application should keep running; once quit is requested, no further pass
// runs.
bool RunApplicationEventLoopPass()
{
    EventLoopRef main = GetMainEventLoop();
    if (!main->quitRequested)
        main->loop->RunOnce(-1);
    return !main->quitRequested;
}

int RunUntilIdle(int limit)
{
    int passes = 0;
    // Stops at the first pass that did nothing, or after limit passes, and answers the count.
    while (passes < limit && standin::RunLoop::Current().RunOnce(0))
        ++passes;
    return passes;
}

}

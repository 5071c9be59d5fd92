#include "MainThread.h"

#include <standin/events.h>

#include <memory>

namespace qvx {

namespace {

void RunHandedWork(EventLoopTimerRef timer, void* userData)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(userData));
    RemoveEventLoopTimer(timer);
    try {
        (*work)();
    } catch (...) {
    }
}

}

void RunOnMainThread(std::function<void()> work)
{
    auto handed = std::make_unique<std::function<void()>>(std::move(work));
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(GetMainEventLoop(), 0, 0, RunHandedWork, handed.get(), &timer) == noErr)
        handed.release(); // the timer's proc owns it now
}

}

#pragma once
// Core Foundation run loops over the thread's one standin::RunLoop. Modes are accepted and kept
// apart for bookkeeping, but every mode runs the same loop.

#include <standin/cf/base.h>
#include <standin/cf/string.h>

#include <functional>

struct OpaqueCFRunLoop;
using CFRunLoopRef = OpaqueCFRunLoop*;
struct OpaqueCFRunLoopSource;
using CFRunLoopSourceRef = OpaqueCFRunLoopSource*;

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

enum : SInt32 {
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4,
};

// The run-loop calls have C linkage, as the platform's own do, so a program in C can run its loop.
extern "C" {
CFTypeID CFRunLoopGetTypeID();
// Not owned by the caller (get rule).
CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();
// Runs the current thread's loop until CFRunLoopStop.
void CFRunLoopRun();
// Runs for at most `seconds` of real time (0: one pass without waiting).
SInt32 CFRunLoopRunInMode(CFStringRef mode, double seconds, Boolean returnAfterSourceHandled);
// Ends the innermost run of that loop; callable from any thread.
void CFRunLoopStop(CFRunLoopRef loop);
void CFRunLoopWakeUp(CFRunLoopRef loop);
Boolean CFRunLoopIsWaiting(CFRunLoopRef loop);
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef loop);
}

// Sources.
struct CFRunLoopSourceContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
    Boolean (*equal)(const void* a, const void* b);
    CFHashCode (*hash)(const void* info);
    void (*schedule)(void* info, CFRunLoopRef loop, CFStringRef mode);
    void (*cancel)(void* info, CFRunLoopRef loop, CFStringRef mode);
    void (*perform)(void* info);
};

CFTypeID CFRunLoopSourceGetTypeID();
// A version-0 source: CFRunLoopSourceSignal makes `perform` run on each loop that holds the source.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext* context);
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
void CFRunLoopSourceGetContext(CFRunLoopSourceRef source, CFRunLoopSourceContext* context);
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode);

namespace standin {
class RunLoop;
}

namespace standin::cf {

// The loop behind a CF run loop (ours).
standin::RunLoop& LoopOf(CFRunLoopRef loop);

// Sources for other stand-ins (ours). Callbacks run only on the thread of a loop that holds the
// source, and never after CFRunLoopSourceInvalidate. `on_invalidate` runs once, on invalidation or
// when the source is freed, so the owner can close its descriptor.
//
// A descriptor source: `callback(revents)` runs whenever poll reports `events` on `fd`.
CFRunLoopSourceRef CreateFdSource(int fd, short events, std::function<void(short revents)> callback,
    std::function<void()> on_invalidate = {});
// A signalled source: each SignalSource (from any thread) runs `perform(work)` once on every loop
// that holds the source; work signalled before the source is added is delivered when it is added.
CFRunLoopSourceRef CreateSignalSource(std::function<void()> on_invalidate = {});
void SignalSource(CFRunLoopSourceRef source, std::function<void()> work);

}

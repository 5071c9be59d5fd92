// CF run loops and run-loop sources over standin::RunLoop.

#include "string_object.h"

#include <standin/cf/run_loop.h>
#include <standin/loop.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

using namespace standin::cf;

// Gives each standin::RunLoop one CF run-loop object and lets CF sources be scheduled on those
// loops. A source keeps one Registration per loop, each holding one retain on the source; Attach
// starts the source on that loop (a descriptor watch, queued work or a pending perform) and
// Unattach stops it. When a non-main thread that asked for its current loop ends, a thread-local
// guard detaches every source and clears the loop pointer, after which WithLoop turns each later
// use into a no-op. Posted work retains its source and is skipped once the source is invalid.
// Where both locks are held, a source's lock is taken before a loop's.
struct OpaqueCFRunLoop : Object {
    explicit OpaqueCFRunLoop(standin::RunLoop* l) : Object(kRunLoopTypeID), loop(l) { MakeImmortal(); }

    // Held by WithLoop across each use of loop, so the thread's guard cannot clear it midway.
    std::mutex mutex;
    standin::RunLoop* loop; // null once its thread has ended
    std::set<OpaqueCFRunLoopSource*> sources;
    // Count of active CFRunLoopRun and CFRunLoopRunInMode frames; CFRunLoopStop uses it to choose
    // how to stop the loop.
    std::atomic<int> cf_run_depth{0};
    // Each CF-level run frame consumes one request and returns, so two nested runs need two stops.
    std::atomic<int> stop_requests{0};
};

struct OpaqueCFRunLoopSource : Object {
    enum class Kind { kContext, kFd, kSignal };

    // One per loop the source was added to; CFRunLoopRemoveSource ends it only once its last mode
    // is removed, and fd_id is 0 while no descriptor watch is active.
    struct Registration {
        OpaqueCFRunLoop* run_loop;
        std::set<std::u16string> modes;
        standin::RunLoop::Id fd_id = 0;
    };

    explicit OpaqueCFRunLoopSource(Kind k) : Object(kRunLoopSourceTypeID), kind(k) { }
    ~OpaqueCFRunLoopSource() override
    {
        FinishInvalidation();
        if (kind == Kind::kContext && context.release)
            context.release(context.info);
    }

    // The call-back is moved out under the lock and called after unlocking, so it runs at most
    // once and may re-enter the source without deadlocking on its mutex.
    void FinishInvalidation()
    {
        std::function<void()> callback;
        {
            std::lock_guard lock(mutex);
            callback = std::move(on_invalidate);
            on_invalidate = nullptr;
        }
        if (callback)
            callback();
    }

    bool IsValid()
    {
        std::lock_guard lock(mutex);
        return valid;
    }

    const Kind kind;
    std::mutex mutex;
    bool valid = true;
    std::vector<Registration> registrations;
    std::function<void()> on_invalidate;

    // Descriptor sources.
    int fd = -1;
    short events = 0;
    std::function<void(short)> fd_callback;
    // While its call-back runs, the source is off its loops, so a nested run of the loop cannot
    // serve it again (the call-back may leave data unread for its next turn).
    bool firing = false;

    // Signalled sources: work waiting for a loop.
    std::deque<std::function<void()>> pending;

    // Version-0 sources.
    CFRunLoopSourceContext context{};
    // Cleared just before perform runs, so several signals before that give a single perform call.
    bool signalled = false;
};

namespace {

using Source = OpaqueCFRunLoopSource;

struct LoopRegistry {
    std::mutex mutex;
    std::map<standin::RunLoop*, OpaqueCFRunLoop*> loops;
    // Loops of ended threads: kept so that stale references fail softly.
    std::vector<OpaqueCFRunLoop*> retired;
};

// Never destroyed, so thread-exit guards that run late in the process still find it.
LoopRegistry& Registry()
{
    static auto* registry = new LoopRegistry;
    return *registry;
}

void Detach(Source* source, OpaqueCFRunLoop* run_loop);

// Ends a thread's CF run loop together with the thread: its sources let go of the loop first.
struct ThreadLoopGuard {
    OpaqueCFRunLoop* run_loop = nullptr;
    // Copies the set first because Detach takes the loop's lock and erases from that set; loop is
    // cleared last, under the lock, so WithLoop sees either the live loop or null.
    ~ThreadLoopGuard()
    {
        if (!run_loop)
            return;
        std::vector<Source*> sources;
        {
            std::lock_guard lock(run_loop->mutex);
            sources.assign(run_loop->sources.begin(), run_loop->sources.end());
        }
        for (auto* source : sources)
            Detach(source, run_loop);
        {
            std::lock_guard lock(Registry().mutex);
            Registry().loops.erase(run_loop->loop);
            Registry().retired.push_back(run_loop);
        }
        std::lock_guard lock(run_loop->mutex);
        run_loop->loop = nullptr;
    }
};

// operator[] inserts an empty slot for an unseen loop, so only the first call per loop creates the
// object and later calls return the same pointer.
OpaqueCFRunLoop* RunLoopFor(standin::RunLoop& loop)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto& slot = registry.loops[&loop];
    if (!slot)
        slot = new OpaqueCFRunLoop(&loop);
    return slot;
}

standin::RunLoop* LoopPointer(OpaqueCFRunLoop* run_loop)
{
    if (!run_loop)
        return nullptr;
    std::lock_guard lock(run_loop->mutex);
    return run_loop->loop;
}

// Calls `use` with the loop while its thread cannot end it; false when the thread has ended.
template <class Use>
bool WithLoop(OpaqueCFRunLoop* run_loop, Use use)
{
    if (!run_loop)
        return false;
    std::lock_guard lock(run_loop->mutex);
    if (!run_loop->loop)
        return false;
    use(*run_loop->loop);
    return true;
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Validity is checked when the work runs, so work queued before invalidation is dropped.
void RunWork(Source* source, const std::function<void()>& work)
{
    if (source->IsValid() && work)
        work();
}

// The retain keeps the source alive until its posted task has run, even if every other holder
// releases it first.
void PostTo(standin::RunLoop* loop, Source* source, std::function<void()> work)
{
    CFRetain(source);
    loop->Post([source, work = std::move(work)] {
        RunWork(source, work);
        CFRelease(source);
    });
}

// signalled is cleared under the lock and perform runs outside it, so perform may signal again and
// get a fresh post.
void PerformContext(Source* source)
{
    {
        std::lock_guard lock(source->mutex);
        if (!source->valid || !source->signalled)
            return;
        source->signalled = false;
    }
    if (source->context.perform)
        source->context.perform(source->context.info);
}

void Attach(Source* source, Source::Registration& registration, standin::RunLoop* loop);
void Unattach(Source* source, Source::Registration& registration);

// Under the lock it bails out if the source is invalid or already firing, copies the call-back,
// marks it firing and removes its watch from every loop. The retain keeps it alive if the
// call-back invalidates and releases it. Afterwards a source still valid is watched again on each
// loop whose thread lives.
void Fire(Source* source, short revents)
{
    std::function<void(short)> callback;
    {
        std::lock_guard lock(source->mutex);
        if (!source->valid || source->firing)
            return;
        callback = source->fd_callback;
        source->firing = true;
        for (auto& registration : source->registrations)
            Unattach(source, registration);
    }
    CFRetain(source);
    if (callback)
        callback(revents);
    {
        std::lock_guard lock(source->mutex);
        source->firing = false;
        if (source->valid)
            for (auto& registration : source->registrations)
                WithLoop(registration.run_loop,
                    [&](standin::RunLoop& loop) { Attach(source, registration, &loop); });
    }
    CFRelease(source);
}

// Starts the source on a loop it was just added to. Called with the source's lock held.
void Attach(Source* source, Source::Registration& registration, standin::RunLoop* loop)
{
    switch (source->kind) {
    case Source::Kind::kFd:
        // Skipped while firing; Fire re-adds the watch for every registration afterwards,
        // including one made during the call-back.
        if (!source->firing)
            registration.fd_id = loop->AddFd(source->fd, source->events, [source](short revents) { Fire(source, revents); });
        break;
    case Source::Kind::kSignal:
        // Work signalled while the source was on no loop goes to the first loop it joins; the
        // deque is emptied so later loops do not repeat it.
        while (!source->pending.empty()) {
            PostTo(loop, source, std::move(source->pending.front()));
            source->pending.pop_front();
        }
        break;
    case Source::Kind::kContext:
        if (source->signalled)
            PostTo(loop, source, [source] { PerformContext(source); });
        break;
    }
}

// Stops the source on a loop. Called with the source's lock held.
void Unattach(Source* source, Source::Registration& registration)
{
    // Goes through WithLoop, so nothing is removed once the loop's thread has ended; fd_id is
    // reset either way.
    if (source->kind == Source::Kind::kFd && registration.fd_id) {
        auto id = registration.fd_id;
        WithLoop(registration.run_loop, [id](standin::RunLoop& loop) { loop.RemoveFd(id); });
    }
    registration.fd_id = 0;
}

// The registration's retain is released only after both locks are gone, because that release may
// destroy the source.
void Detach(Source* source, OpaqueCFRunLoop* run_loop)
{
    bool released = false;
    {
        std::lock_guard lock(source->mutex);
        auto it = std::find_if(source->registrations.begin(), source->registrations.end(),
            [&](auto& r) { return r.run_loop == run_loop; });
        if (it != source->registrations.end()) {
            Unattach(source, *it);
            source->registrations.erase(it);
            released = true;
        }
    }
    {
        std::lock_guard lock(run_loop->mutex);
        run_loop->sources.erase(source);
    }
    if (released)
        CFRelease(source);
}

Source* AsSource(CFRunLoopSourceRef source)
{
    return CastMutable<Source>(source, kRunLoopSourceTypeID);
}

OpaqueCFRunLoop* AsRunLoop(CFRunLoopRef loop)
{
    return CastMutable<OpaqueCFRunLoop>(loop, kRunLoopTypeID);
}

}

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

CFTypeID CFRunLoopGetTypeID() { return kRunLoopTypeID; }
CFTypeID CFRunLoopSourceGetTypeID() { return kRunLoopSourceTypeID; }

// The main loop gets no guard, so its object is never retired; each other thread builds its guard
// on its first call here.
CFRunLoopRef CFRunLoopGetCurrent()
{
    standin::RunLoop& loop = standin::RunLoop::Current();
    OpaqueCFRunLoop* run_loop = RunLoopFor(loop);
    if (&loop != &standin::RunLoop::Main()) {
        thread_local ThreadLoopGuard guard;
        guard.run_loop = run_loop;
    }
    return run_loop;
}

CFRunLoopRef CFRunLoopGetMain()
{
    return RunLoopFor(standin::RunLoop::Main());
}

namespace standin::cf {

// Falls back to the calling thread's loop when no live loop is found for the reference.
standin::RunLoop& LoopOf(CFRunLoopRef loop)
{
    standin::RunLoop* pointer = LoopPointer(AsRunLoop(loop));
    return pointer ? *pointer : standin::RunLoop::Current();
}

}

// Runs passes until a stop request is waiting, then consumes exactly one.
void CFRunLoopRun()
{
    auto* run_loop = AsRunLoop(CFRunLoopGetCurrent());
    standin::RunLoop& loop = *run_loop->loop;
    ++run_loop->cf_run_depth;
    for (;;) {
        loop.RunOnce(-1);
        if (run_loop->stop_requests.load() > 0) {
            --run_loop->stop_requests;
            break;
        }
    }
    --run_loop->cf_run_depth;
}

// The mode is ignored. Each pass waits at most the remaining time, clamped to 0..3600 s; with
// seconds 2.5 and no stop or handled source, passes repeat until 2.5 s have passed and
// kCFRunLoopRunTimedOut is returned. A stop wins over a handled source in the same pass, and
// seconds of 0 or less give one pass.
SInt32 CFRunLoopRunInMode(CFStringRef, double seconds, Boolean returnAfterSourceHandled)
{
    auto* run_loop = AsRunLoop(CFRunLoopGetCurrent());
    standin::RunLoop& loop = *run_loop->loop;
    const double deadline = SteadySeconds() + std::max(seconds, 0.0);
    SInt32 result = kCFRunLoopRunTimedOut;
    ++run_loop->cf_run_depth;
    for (;;) {
        double remaining = std::clamp(deadline - SteadySeconds(), 0.0, 3600.0);
        bool ran = loop.RunOnce(remaining);
        if (run_loop->stop_requests.load() > 0) {
            --run_loop->stop_requests;
            result = kCFRunLoopRunStopped;
            break;
        }
        if (ran && returnAfterSourceHandled) {
            result = kCFRunLoopRunHandledSource;
            break;
        }
        if (SteadySeconds() >= deadline)
            break;
    }
    --run_loop->cf_run_depth;
    return result;
}

void CFRunLoopStop(CFRunLoopRef loop)
{
    auto* run_loop = AsRunLoop(loop);
    // A CF-level run checks its stop count after every pass; otherwise a plain Run may be active.
    // The loop's lock keeps its thread from ending while the stop is delivered.
    WithLoop(run_loop, [run_loop](standin::RunLoop& target) {
        if (run_loop->cf_run_depth.load() == 0) {
            target.Stop();
            return;
        }
        ++run_loop->stop_requests;
        // The empty task wakes the loop so the running frame checks its stop count.
        target.Post([] { });
    });
}

void CFRunLoopWakeUp(CFRunLoopRef loop)
{
    WithLoop(AsRunLoop(loop), [](standin::RunLoop& target) { target.Post([] { }); });
}

Boolean CFRunLoopIsWaiting(CFRunLoopRef)
{
    return false;
}

// Gives the default mode only while a CF-level run is active; the caller owns the returned retain.
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef loop)
{
    auto* run_loop = AsRunLoop(loop);
    if (!run_loop || run_loop->cf_run_depth == 0)
        return nullptr;
    return static_cast<CFStringRef>(CFRetain(kCFRunLoopDefaultMode));
}

// Only version-0 contexts are accepted; info becomes whatever retain returns, and the destructor
// later hands it to release.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex, CFRunLoopSourceContext* context)
{
    if (!context || context->version != 0)
        return nullptr;
    auto* source = new Source(Source::Kind::kContext);
    source->context = *context;
    if (context->retain)
        source->context.info = const_cast<void*>(context->retain(context->info));
    return source;
}

// A repeat signal before the perform runs is ignored; with no registrations, signalled stays set
// and Attach posts the perform when the source is added.
void CFRunLoopSourceSignal(CFRunLoopSourceRef sourceRef)
{
    Source* source = AsSource(sourceRef);
    if (!source || source->kind != Source::Kind::kContext)
        return;
    std::lock_guard lock(source->mutex);
    if (!source->valid || source->signalled)
        return;
    source->signalled = true;
    for (auto& registration : source->registrations)
        WithLoop(registration.run_loop,
            [source](standin::RunLoop& loop) { PostTo(&loop, source, [source] { PerformContext(source); }); });
}

// The extra retain keeps the source alive through the per-registration releases below. Under the
// lock it is marked invalid, its watches removed, its registrations taken and its queued work
// dropped; cancel, the loop-set erase and each registration's release then run outside that lock.
// A second call finds nothing left to do.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef sourceRef)
{
    Source* source = AsSource(sourceRef);
    if (!source)
        return;
    CFRetain(source);
    std::vector<Source::Registration> registrations;
    {
        std::lock_guard lock(source->mutex);
        source->valid = false;
        for (auto& registration : source->registrations)
            Unattach(source, registration);
        registrations = std::move(source->registrations);
        source->registrations.clear();
        source->pending.clear();
    }
    for (auto& registration : registrations) {
        if (source->kind == Source::Kind::kContext && source->context.cancel)
            source->context.cancel(source->context.info, registration.run_loop, kCFRunLoopDefaultMode);
        {
            std::lock_guard lock(registration.run_loop->mutex);
            registration.run_loop->sources.erase(source);
        }
        CFRelease(source);
    }
    source->FinishInvalidation();
    CFRelease(source);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef sourceRef)
{
    Source* source = AsSource(sourceRef);
    return source && source->IsValid();
}

void CFRunLoopSourceGetContext(CFRunLoopSourceRef sourceRef, CFRunLoopSourceContext* context)
{
    Source* source = AsSource(sourceRef);
    if (source && context)
        *context = source->context;
}

// A loop already holding the source only gains the mode, with no second retain or schedule call. A
// new registration needs a live loop thread and takes one retain; schedule runs after the source's
// lock is released.
void CFRunLoopAddSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFStringRef mode)
{
    auto* run_loop = AsRunLoop(loopRef);
    Source* source = AsSource(sourceRef);
    if (!run_loop || !source)
        return;
    const std::u16string mode_name = Characters(mode);
    bool scheduled = false;
    {
        std::lock_guard lock(source->mutex);
        if (!source->valid)
            return;
        auto it = std::find_if(source->registrations.begin(), source->registrations.end(),
            [&](auto& r) { return r.run_loop == run_loop; });
        if (it != source->registrations.end()) {
            it->modes.insert(mode_name);
            return;
        }
        scheduled = WithLoop(run_loop, [&](standin::RunLoop& loop) {
            CFRetain(source);
            source->registrations.push_back({run_loop, {mode_name}, 0});
            Attach(source, source->registrations.back(), &loop);
            run_loop->sources.insert(source);
        });
    }
    if (scheduled && source->kind == Source::Kind::kContext && source->context.schedule)
        source->context.schedule(source->context.info, loopRef, mode);
}

// The registration survives until its last mode is removed; only then does cancel run and Detach
// drop the registration and its retain.
void CFRunLoopRemoveSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFStringRef mode)
{
    auto* run_loop = AsRunLoop(loopRef);
    Source* source = AsSource(sourceRef);
    if (!run_loop || !source)
        return;
    const std::u16string mode_name = Characters(mode);
    {
        std::lock_guard lock(source->mutex);
        auto it = std::find_if(source->registrations.begin(), source->registrations.end(),
            [&](auto& r) { return r.run_loop == run_loop; });
        if (it == source->registrations.end())
            return;
        it->modes.erase(mode_name);
        if (!it->modes.empty())
            return;
    }
    if (source->kind == Source::Kind::kContext && source->context.cancel)
        source->context.cancel(source->context.info, loopRef, mode);
    Detach(source, run_loop);
}

// Mode names are compared exactly; kCFRunLoopCommonModes matches only itself.
Boolean CFRunLoopContainsSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFStringRef mode)
{
    auto* run_loop = AsRunLoop(loopRef);
    Source* source = AsSource(sourceRef);
    if (!run_loop || !source)
        return false;
    const std::u16string mode_name = Characters(mode);
    std::lock_guard lock(source->mutex);
    for (auto& registration : source->registrations)
        if (registration.run_loop == run_loop && registration.modes.count(mode_name))
            return true;
    return false;
}

namespace standin::cf {

// Inactive until added to a loop; on_invalidate runs once, at invalidation or destruction,
// whichever comes first.
CFRunLoopSourceRef CreateFdSource(int fd, short events, std::function<void(short revents)> callback,
    std::function<void()> on_invalidate)
{
    auto* source = new Source(Source::Kind::kFd);
    source->fd = fd;
    source->events = events;
    source->fd_callback = std::move(callback);
    source->on_invalidate = std::move(on_invalidate);
    return source;
}

CFRunLoopSourceRef CreateSignalSource(std::function<void()> on_invalidate)
{
    auto* source = new Source(Source::Kind::kSignal);
    source->on_invalidate = std::move(on_invalidate);
    return source;
}

// Work given while the source is on no loop waits for the first loop it joins; otherwise a copy is
// posted to every live loop, so it runs once per loop.
void SignalSource(CFRunLoopSourceRef sourceRef, std::function<void()> work)
{
    Source* source = AsSource(sourceRef);
    if (!source || source->kind != Source::Kind::kSignal)
        return;
    std::lock_guard lock(source->mutex);
    if (!source->valid)
        return;
    if (source->registrations.empty()) {
        source->pending.push_back(std::move(work));
        return;
    }
    for (auto& registration : source->registrations)
        WithLoop(registration.run_loop, [&](standin::RunLoop& loop) { PostTo(&loop, source, work); });
}

}

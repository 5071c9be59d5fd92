/*
 * Tests the event layer through its public calls: typed parameters on events, handler chains on
 * targets with parent propagation, a main queue drained by priority, timers driven by a virtual
 * clock, and hot key registration. Handlers get test-owned vectors or counters as user data and
 * append to them, so each test checks the order or number of calls against what it expects. A
 * posted event runs only when RunUntilIdle or a run-loop call drains the queue, so posting and
 * dispatch are separate steps. Handlers installed on the application or dispatcher target outlive
 * the test, so those tests remove them at the end.
 */
#include "standin/event_target.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using standin::events::NewTarget;
using standin::events::RunUntilIdle;

// Records which handler saw an event and answers with a preset status.
struct Recorder {
    std::string name;
    OSStatus answer;
    // Shared by every recorder in a test, so the order of names in it is the order in which the
    // handlers ran.
    std::vector<std::string>* log;
    // When set, the handler runs the rest of the chain itself through CallNextEventHandler before
    // giving its own answer.
    bool callNext = false;
};

// The answer decides what happens next: noErr ends the chain, eventNotHandledErr lets the next
// handler or the parent target run.
OSStatus RecordingHandler(EventHandlerCallRef callRef, EventRef event, void* data)
{
    auto* recorder = static_cast<Recorder*>(data);
    recorder->log->push_back(recorder->name);
    if (recorder->callNext)
        CallNextEventHandler(callRef, event);
    return recorder->answer;
}

// Each recorder is installed for this one class and kind, which MakeEvent creates by default.
constexpr EventTypeSpec kTestSpec { 'Test', 1 };

EventRef MakeEvent(EventClass eventClass = 'Test', EventKind kind = 1)
{
    EventRef event = nullptr;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_EQ(CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &event), noErr);
    return event;
}

EventHandlerRef Install(EventTargetRef target, Recorder& recorder)
{
    EventHandlerRef ref = nullptr;
    EXPECT_EQ(InstallEventHandler(target, RecordingHandler, 1, &kTestSpec, &recorder, &ref), noErr);
    return ref;
}

// A stored parameter is found only when the requested type matches the stored one or is
// typeWildCard, and the caller's buffer is large enough.
TEST(EventParameters, TypedBytesAndMismatches)
{
    EventRef event = MakeEvent();
    SInt32 value = -7;
    ASSERT_EQ(SetEventParameter(event, 'triv', typeSInt32, sizeof value, &value), noErr);

    SInt32 out = 0;
    EventParamType actual = 0;
    ByteCount size = 0;
    EXPECT_EQ(GetEventParameter(event, 'triv', typeSInt32, &actual, sizeof out, &size, &out), noErr);
    EXPECT_EQ(out, -7);
    EXPECT_EQ(actual, typeSInt32);
    EXPECT_EQ(size, sizeof out);
    EXPECT_EQ(GetEventParameter(event, 'triv', typeWildCard, nullptr, sizeof out, nullptr, &out), noErr);

    SInt16 small = 0;
    // The size fits, but typeUInt32 is not the stored typeSInt32, so the lookup fails.
    EXPECT_EQ(GetEventParameter(event, 'triv', typeUInt32, nullptr, sizeof out, nullptr, &out), eventParameterNotFoundErr);
    // A 2-byte buffer for a 4-byte value is reported as not found; nothing is truncated into it.
    EXPECT_EQ(GetEventParameter(event, 'triv', typeSInt32, nullptr, sizeof small, nullptr, &small), eventParameterNotFoundErr);
    EXPECT_EQ(GetEventParameter(event, 'none', typeSInt32, nullptr, sizeof out, nullptr, &out), eventParameterNotFoundErr);
    ReleaseEvent(event);
}

// The control's parent is the window. Handlers on one target run newest first, and then the event
// goes on to the parent's handlers.
TEST(EventHandlers, NewestFirstAndPassOnToParent)
{
    auto window = NewTarget();
    auto control = NewTarget();
    standin::events::SetParent(control.get(), window.get());
    std::vector<std::string> log;
    Recorder windowHandler { "window", noErr, &log };
    Recorder older { "older", eventNotHandledErr, &log };
    Recorder newer { "newer", eventNotHandledErr, &log };
    Install(window.get(), windowHandler);
    Install(control.get(), older);
    Install(control.get(), newer);

    EventRef event = MakeEvent();
    EXPECT_EQ(SendEventToEventTarget(event, control.get()), noErr);
    EXPECT_EQ(log, (std::vector<std::string> { "newer", "older", "window" }));

    log.clear();
    // Without propagation only the control's two handlers run, and since both pass, the send
    // itself returns eventNotHandledErr.
    EXPECT_EQ(SendEventToEventTargetWithOptions(event, control.get(), kEventTargetDontPropagate), eventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string> { "newer", "older" }));

    // A handler that consumes the event stops the chain.
    log.clear();
    newer.answer = noErr;
    EXPECT_EQ(SendEventToEventTarget(event, control.get()), noErr);
    EXPECT_EQ(log, (std::vector<std::string> { "newer" }));

    // Send-to-all runs every handler whatever they answer.
    log.clear();
    // At this point newer answers noErr, yet older and window still run; the send's result is
    // noErr.
    EXPECT_EQ(SendEventToEventTargetWithOptions(event, control.get(), kEventTargetSendToAllHandlers), noErr);
    EXPECT_EQ(log, (std::vector<std::string> { "newer", "older", "window" }));
    ReleaseEvent(event);
}

TEST(EventHandlers, CallNextRunsTheRestOnce)
{
    auto target = NewTarget();
    std::vector<std::string> log;
    Recorder first { "first", eventNotHandledErr, &log };
    Recorder second { "second", eventNotHandledErr, &log, true };
    Install(target.get(), first);
    Install(target.get(), second);

    EventRef event = MakeEvent();
    // The newest handler runs the rest itself and then passes: the older one must not run twice.
    EXPECT_EQ(SendEventToEventTarget(event, target.get()), eventNotHandledErr);
    // "first" appears once: after second's own call to the rest of the chain, its pass does not
    // start first again.
    EXPECT_EQ(log, (std::vector<std::string> { "second", "first" }));
    ReleaseEvent(event);
}

struct SelfRemover {
    EventHandlerRef self = nullptr;
    EventHandlerRef other = nullptr;
    int calls = 0;
};

// Removes itself and the other handler while both are mid-dispatch, and then passes.
OSStatus RemovingHandler(EventHandlerCallRef, EventRef, void* data)
{
    auto* remover = static_cast<SelfRemover*>(data);
    ++remover->calls;
    RemoveEventHandler(remover->self);
    RemoveEventHandler(remover->other);
    return eventNotHandledErr;
}

TEST(EventHandlers, RemovalDuringDispatchIsSafe)
{
    auto target = NewTarget();
    std::vector<std::string> log;
    Recorder older { "older", noErr, &log };
    SelfRemover remover;
    remover.other = Install(target.get(), older);
    // Installed after older, so it is newest and runs first, removing older before older's turn.
    ASSERT_EQ(InstallEventHandler(target.get(), RemovingHandler, 1, &kTestSpec, &remover, &remover.self), noErr);

    EventRef event = MakeEvent();
    EXPECT_EQ(SendEventToEventTarget(event, target.get()), eventNotHandledErr);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(log.empty()) << "a handler removed during dispatch must not run";
    EXPECT_EQ(standin::events::HandlerCount(target.get()), 0u);
    // A handler already removed gives paramErr when removed again.
    EXPECT_EQ(RemoveEventHandler(remover.self), paramErr);
    ReleaseEvent(event);
}

TEST(EventHandlers, HandlersEndWithTheirTarget)
{
    std::vector<std::string> log;
    Recorder recorder { "r", noErr, &log };
    EventHandlerRef ref;
    {
        auto target = NewTarget();
        ref = Install(target.get(), recorder);
    }
    // The target's handlers ended with it, so removing one later gives paramErr.
    EXPECT_EQ(RemoveEventHandler(ref), paramErr);
}

TEST(EventQueue, DispatchesByPriorityThenOrder)
{
    std::vector<std::string> log;
    Recorder recorder { "", eventNotHandledErr, &log };
    struct Namer {
        static OSStatus Handle(EventHandlerCallRef, EventRef event, void* data)
        {
            SInt32 tag = 0;
            GetEventParameter(event, 'tag ', typeSInt32, nullptr, sizeof tag, nullptr, &tag);
            static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(tag));
            return noErr;
        }
    };
    EventHandlerRef ref;
    ASSERT_EQ(InstallApplicationEventHandler(Namer::Handle, 1, &kTestSpec, &log, &ref), noErr);

    // Expected order 3, 5, 2, 4, 1: high before standard before low, and within one priority the
    // order of posting.
    const std::pair<SInt32, EventPriority> posts[] = { { 1, kEventPriorityLow }, { 2, kEventPriorityStandard },
        { 3, kEventPriorityHigh }, { 4, kEventPriorityStandard }, { 5, kEventPriorityHigh } };
    for (auto [tag, priority] : posts) {
        EventRef event = MakeEvent();
        SetEventParameter(event, 'tag ', typeSInt32, sizeof tag, &tag);
        ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), event, priority), noErr);
        // A second post of the same event while it is queued is refused. The event is released
        // right after posting and is still dispatched later, so the test relies on the queue
        // holding it until its turn.
        EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, priority), eventAlreadyPostedErr);
        ReleaseEvent(event);
    }
    // Five, not ten, because each second post was refused.
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 5u);
    RunUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string> { "3", "5", "2", "4", "1" }));
    EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u);
    RemoveEventHandler(ref);
}

// A window disposed while an event posted to it waits: the event goes nowhere when its turn comes,
// and what was posted to a target still there arrives.
TEST(EventQueue, AnEventWhoseTargetWentBeforeItsTurnReachesNoOne)
{
    auto handler = [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
        ++*static_cast<int*>(data);
        return noErr;
    };
    int kept = 0, gone = 0, dispatcher = 0;
    auto survivor = NewTarget();
    auto doomed = NewTarget();
    InstallEventHandler(survivor.get(), handler, 1, &kTestSpec, &kept, nullptr);
    InstallEventHandler(doomed.get(), handler, 1, &kTestSpec, &gone, nullptr);
    EventHandlerRef watch;
    // This handler passes, so events go on past the dispatcher target; its count shows how many
    // queued events were dispatched at all.
    ASSERT_EQ(InstallEventHandler(GetEventDispatcherTarget(), [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
        ++*static_cast<int*>(data);
        return eventNotHandledErr;
    }, 1, &kTestSpec, &dispatcher, &watch), noErr);
    for (EventTargetRef target : { doomed.get(), survivor.get() }) {
        EventRef event = MakeEvent();
        SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
        ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard), noErr);
        ReleaseEvent(event);
    }
    // The target goes after its event is queued and before the queue is drained.
    doomed.reset();
    RunUntilIdle();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(dispatcher, 1) << "only the event with a target still there is dispatched";
    RemoveEventHandler(watch);
}

TEST(EventQueue, PostingFromAnotherThreadReachesTheMainThread)
{
    struct Seen {
        std::thread::id thread;
        int count = 0;
    } seen;
    auto handler = [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
        auto* s = static_cast<Seen*>(data);
        s->thread = std::this_thread::get_id();
        ++s->count;
        return noErr;
    };
    EventHandlerRef ref;
    ASSERT_EQ(InstallApplicationEventHandler(handler, 1, &kTestSpec, &seen, &ref), noErr);

    std::thread poster([] {
        for (int i = 0; i < 50; ++i) {
            EventRef event = MakeEvent();
            PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
            ReleaseEvent(event);
        }
    });
    // Joined first so that all 50 events are queued before the drain.
    poster.join();
    // The posts woke the main loop: one pass each, without waiting.
    RunUntilIdle();
    EXPECT_EQ(seen.count, 50);
    // The handler ran on the test's own thread, not on the poster thread.
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    RemoveEventHandler(ref);
}

// Under the virtual clock, time moves only through Advance; TearDown restores the real clock so
// other tests are not affected.
class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { standin::Clock::UseVirtual(true); }
    void TearDown() override { standin::Clock::UseVirtual(false); }
};

void CountFiring(EventLoopTimerRef, void* data) { ++*static_cast<int*>(data); }

TEST_F(VirtualClock, OneShotTimerFiresOnceAndCanBeRearmed)
{
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    // A first delay of 0.5 and an interval of 0 make a one-shot timer.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0, CountFiring, &fired, &timer), noErr);
    RunUntilIdle();
    EXPECT_EQ(fired, 0);
    standin::Clock::Advance(0.49);
    RunUntilIdle();
    EXPECT_EQ(fired, 0);
    // 0.49 + 0.01 reaches 0.5 exactly and the timer fires, so reaching the fire time is enough.
    standin::Clock::Advance(0.01);
    RunUntilIdle();
    EXPECT_EQ(fired, 1);
    // A one-shot timer does not fire again, however much time passes.
    standin::Clock::Advance(10);
    RunUntilIdle();
    EXPECT_EQ(fired, 1);

    // Rearms the spent one-shot timer to fire 1.0 from now.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, 1.0), noErr);
    standin::Clock::Advance(1.0);
    RunUntilIdle();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
    // A timer already removed gives paramErr.
    EXPECT_EQ(RemoveEventLoopTimer(timer), paramErr);
}

TEST_F(VirtualClock, RepeatingTimerAndDisarming)
{
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    // Fires every 0.1, so five advances of 0.1 give five firings.
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, CountFiring, &fired, &timer), noErr);
    for (int step = 0; step < 5; ++step) {
        standin::Clock::Advance(0.1);
        RunUntilIdle();
    }
    EXPECT_EQ(fired, 5);
    // Setting the next fire time to kEventDurationForever stops the timer without removing it;
    // removal still follows.
    ASSERT_EQ(SetEventLoopTimerNextFireTime(timer, kEventDurationForever), noErr);
    standin::Clock::Advance(1.0);
    RunUntilIdle();
    EXPECT_EQ(fired, 5);
    RemoveEventLoopTimer(timer);
}

void RemoveSelf(EventLoopTimerRef timer, void* data)
{
    ++*static_cast<int*>(data);
    RemoveEventLoopTimer(timer);
}

TEST_F(VirtualClock, TimerMayRemoveItselfWhileFiring)
{
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, RemoveSelf, &fired, &timer), noErr);
    // The 0.5 jump covers five intervals, but the callback removes the timer at its first firing,
    // so the count stays at 1.
    standin::Clock::Advance(0.5);
    RunUntilIdle();
    standin::Clock::Advance(0.5);
    RunUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(VirtualClock, RunCurrentEventLoopLetsVirtualTimePass)
{
    int fired = 0;
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 2.0, 0, CountFiring, &fired, &timer), noErr);
    // Each call runs the loop for 1.0 of virtual time: the 2.0 timer has not fired after the first
    // call and fires during the second.
    EXPECT_EQ(RunCurrentEventLoop(1.0), eventLoopTimedOutErr);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(RunCurrentEventLoop(1.0), eventLoopTimedOutErr);
    EXPECT_EQ(fired, 1);
    RemoveEventLoopTimer(timer);
}

TEST(EventLoop, QuitCommandEndsTheApplicationLoop)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
    HICommand command {};
    command.commandID = kHICommandQuit;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
    // The posted quit command is what ends the loop; without it this call would not return.
    RunApplicationEventLoop(); // returns only because the quit command was handled
    SUCCEED();
}

TEST(HotKeys, RegisterPressAndUnregister)
{
    auto window = NewTarget();
    struct Pressed {
        std::vector<EventKind> kinds;
        EventHotKeyID id {};
    } pressed;
    auto handler = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        auto* p = static_cast<Pressed*>(data);
        p->kinds.push_back(GetEventKind(event));
        GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof p->id, nullptr, &p->id);
        return noErr;
    };
    const EventTypeSpec specs[] = { { kEventClassKeyboard, kEventHotKeyPressed }, { kEventClassKeyboard, kEventHotKeyReleased } };
    InstallEventHandler(window.get(), handler, 2, specs, &pressed, nullptr);

    EventHotKeyRef tab = nullptr;
    EventHotKeyRef again = nullptr;
    ASSERT_EQ(RegisterEventHotKey(48, controlKey, EventHotKeyID { 48, 1 }, window.get(), 0, &tab), noErr);
    // Same key code and modifiers under another id are refused as a duplicate.
    EXPECT_EQ(RegisterEventHotKey(48, controlKey, EventHotKeyID { 48, 2 }, window.get(), 0, &again), eventHotKeyExistsErr);

    // Modifiers must match exactly: adding shift finds no hot key. A match delivers a pressed
    // event and then a released one.
    EXPECT_FALSE(standin::events::PressHotKey(48, controlKey | shiftKey));
    EXPECT_TRUE(standin::events::PressHotKey(48, controlKey));
    EXPECT_EQ(pressed.kinds, (std::vector<EventKind> { kEventHotKeyPressed, kEventHotKeyReleased }));
    EXPECT_EQ(pressed.id.signature, 48u);

    EXPECT_EQ(UnregisterEventHotKey(tab), noErr);
    EXPECT_EQ(UnregisterEventHotKey(tab), paramErr);
    // Once unregistered, the same press finds nothing.
    EXPECT_FALSE(standin::events::PressHotKey(48, controlKey));
}

TEST(HotKeys, InvalidKeyCodesAreRefusedAndRegistrationsAreListed)
{
    EventHotKeyRef refused = nullptr;
    // Key code 0x80 is refused.
    EXPECT_EQ(RegisterEventHotKey(0x80, cmdKey, EventHotKeyID { 'Crvt', 1 }, GetApplicationEventTarget(), 0, &refused),
        eventHotKeyInvalidErr);
    EventHotKeyRef space = nullptr;
    ASSERT_EQ(RegisterEventHotKey(49, cmdKey | alphaLock, EventHotKeyID { 'Crvt', 7 }, GetApplicationEventTarget(), 0,
                  &space),
        noErr);
    const auto registered = standin::events::RegisteredHotKeys();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].keyCode, 49u);
    // Registered with cmdKey | alphaLock, the hot key is listed with cmdKey alone, so alphaLock is
    // dropped from its modifiers.
    EXPECT_EQ(registered[0].modifiers, UInt32(cmdKey));
    EXPECT_EQ(registered[0].id.signature, UInt32('Crvt'));
    EXPECT_EQ(registered[0].id.id, 7u);
    EXPECT_EQ(UnregisterEventHotKey(space), noErr);
    EXPECT_TRUE(standin::events::RegisteredHotKeys().empty());
}

}

namespace {

OSStatus CountCall(EventHandlerCallRef, EventRef, void* count)
{
    ++*static_cast<int*>(count);
    return noErr;
}

}

// A handler ended with its target keeps its address until its installer removes it, so removing
// it late never takes away a handler made since.
TEST(EventTargets, RemovingAHandlerEndedWithItsTargetSparesLaterHandlers)
{
    const EventTypeSpec spec { 'test', 1 };
    // Fifty rounds give a new handler many chances to be placed where the ended one was; removing
    // the stale ref must give paramErr and leave the current handler in place to be called once.
    for (int round = 0; round < 50; ++round) {
        auto ended = standin::events::NewTarget();
        EventHandlerRef stale = nullptr;
        int staleCalls = 0;
        ASSERT_EQ(InstallEventHandler(ended.get(), CountCall, 1, &spec, &staleCalls, &stale), noErr);
        // The handlers are ended before the target is destroyed, which is the state the stale ref
        // must survive.
        standin::events::RemoveAllHandlers(ended.get());
        ended.reset();

        auto live = standin::events::NewTarget();
        EventHandlerRef current = nullptr;
        int calls = 0;
        ASSERT_EQ(InstallEventHandler(live.get(), CountCall, 1, &spec, &calls, &current), noErr);
        EXPECT_EQ(RemoveEventHandler(stale), paramErr);
        EventRef event = nullptr;
        CreateEvent(nullptr, 'test', 1, 0, kEventAttributeNone, &event);
        EXPECT_EQ(SendEventToEventTarget(event, live.get()), noErr);
        ReleaseEvent(event);
        EXPECT_EQ(calls, 1);
        RemoveEventHandler(current);
    }
}

namespace {

// dispatcherAnswer lets each round choose whether the dispatcher's handler consumes the event.
struct Seen {
    std::vector<std::string> order;
    OSStatus dispatcherAnswer = eventNotHandledErr;
};

OSStatus SeenByDispatcher(EventHandlerCallRef, EventRef, void* seen)
{
    static_cast<Seen*>(seen)->order.push_back("dispatcher");
    return static_cast<Seen*>(seen)->dispatcherAnswer;
}

OSStatus SeenByTarget(EventHandlerCallRef, EventRef, void* seen)
{
    static_cast<Seen*>(seen)->order.push_back("target");
    return noErr;
}

}

// Posted events pass the event dispatcher target first, also those posted for a target of their
// own; what the dispatcher's handlers leave reaches that target.
TEST(EventQueue, DispatcherTargetSeesEveryPostedEvent)
{
    const EventTypeSpec spec { 'test', 2 };
    Seen seen;
    EventHandlerRef dispatcher = nullptr;
    ASSERT_EQ(InstallEventHandler(GetEventDispatcherTarget(), SeenByDispatcher, 1, &spec, &seen, &dispatcher), noErr);
    auto own = standin::events::NewTarget();
    EventHandlerRef target = nullptr;
    ASSERT_EQ(InstallEventHandler(own.get(), SeenByTarget, 1, &spec, &seen, &target), noErr);
    EventTargetRef ownTarget = own.get();
    // First round: the dispatcher passes and the event reaches its post target. Second round: the
    // dispatcher answers noErr and the target is not called.
    for (OSStatus answer : { OSStatus(eventNotHandledErr), OSStatus(noErr) }) {
        seen.dispatcherAnswer = answer;
        EventRef event = nullptr;
        CreateEvent(nullptr, 'test', 2, 0, kEventAttributeNone, &event);
        SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof ownTarget, &ownTarget);
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
        ReleaseEvent(event);
        standin::events::RunUntilIdle();
    }
    EXPECT_EQ(seen.order, (std::vector<std::string> { "dispatcher", "target", "dispatcher" }));
    RemoveEventHandler(target);
    RemoveEventHandler(dispatcher);
}

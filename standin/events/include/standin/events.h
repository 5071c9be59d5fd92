#pragma once
// The Carbon Event Manager: counted events with typed parameters, targets with handler chains,
// the per-thread event queue and loop, event-loop timers, system hot keys and the current input
// state. Events run on the thread's standin::RunLoop.

#include "standin/core.h"
#include "standin/desc_types.h"
#include "standin/toolkit_refs.h"

#include <vector>

using EventClass = UInt32;
using EventKind = UInt32;
using EventParamName = OSType;
using EventParamType = OSType;
using EventAttributes = UInt32;
using EventPriority = SInt16;
using EventTimeout = double;
using EventTimerInterval = double;
using OptionBits = UInt32;
using ItemCount = unsigned long;
using EventMouseButton = UInt16;

struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
struct OpaqueEventTargetRef;
using EventTargetRef = OpaqueEventTargetRef*;
struct OpaqueEventHandlerRef;
using EventHandlerRef = OpaqueEventHandlerRef*;
struct OpaqueEventHandlerCallRef;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
struct OpaqueEventQueueRef;
using EventQueueRef = OpaqueEventQueueRef*;
struct OpaqueEventLoopRef;
using EventLoopRef = OpaqueEventLoopRef*;
struct OpaqueEventLoopTimerRef;
using EventLoopTimerRef = OpaqueEventLoopTimerRef*;
struct OpaqueEventHotKeyRef;
using EventHotKeyRef = OpaqueEventHotKeyRef*;

struct EventTypeSpec {
    EventClass eventClass;
    EventKind eventKind;
};

struct EventHotKeyID {
    OSType signature;
    UInt32 id;
};

struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        UInt16 menuItemIndex;
    } menu;
};

struct HICommandExtended {
    UInt32 attributes;
    UInt32 commandID;
    union {
        ControlRef control;
        WindowRef window;
        struct {
            MenuRef menuRef;
            UInt16 menuItemIndex;
        } menu;
    } source;
};

enum : UInt32 {
    kHICommandFromMenu = 1 << 0,
    kHICommandFromControl = 1 << 1,
    kHICommandFromWindow = 1 << 2,
};

enum : UInt32 {
    kHICommandOK = 'ok  ',
    kHICommandCancel = 'not!',
    kHICommandQuit = 'quit',
    kHICommandOther = 'othr',
};

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef, EventRef, void*);
using EventHandlerUPP = EventHandlerProcPtr;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) { }

using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef, void*);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) { }

enum : OSStatus {
    eventAlreadyPostedErr = -9860,
    eventTargetBusyErr = -9861,
    eventClassInvalidErr = -9862,
    eventClassIncorrectErr = -9864,
    eventInternalErr = -9868,
    eventKindIncorrectErr = -9869,
    eventNotInQueueErr = -9871,
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
    eventNotInDispatchErr = -9877,
};

enum : EventAttributes {
    kEventAttributeNone = 0,
    kEventAttributeUserEvent = 1,
};

enum : EventPriority {
    kEventPriorityLow = 0,
    kEventPriorityStandard = 1,
    kEventPriorityHigh = 2,
};

enum : OptionBits {
    kEventTargetDontPropagate = 1 << 0,
    kEventTargetSendToAllHandlers = 1 << 1,
};

// Event classes and the kinds the stand-ins send.
enum : EventClass {
    kEventClassMouse = 'mous',
    kEventClassKeyboard = 'keyb',
    kEventClassTextInput = 'text',
    kEventClassApplication = 'appl',
    kEventClassAppleEvent = 'eppc',
    kEventClassMenu = 'menu',
    kEventClassWindow = 'wind',
    kEventClassControl = 'cntl',
    kEventClassCommand = 'cmds',
    kEventClassSystem = 'macs',
};

enum : EventKind {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseWheelMoved = 10,
    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,
    kEventHotKeyPressed = 5,
    kEventHotKeyReleased = 6,
    kEventAppActivated = 1,
    kEventAppDeactivated = 2,
    kEventAppQuit = 3,
    kEventAppFrontSwitched = 7,
    kEventSystemUserSessionActivated = 10,
    kEventSystemUserSessionDeactivated = 11,
    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,
    kEventControlHit = 1,
    kEventControlDraw = 4,
    kEventControlHitTest = 3,
    kEventControlClick = 13,
    kEventControlTrack = 51,
    kEventControlContextualMenuClick = 12,
    kEventControlDragEnter = 18,
    kEventControlDragWithin = 19,
    kEventControlDragLeave = 20,
    kEventControlDragReceive = 21,
    kEventControlValueFieldChanged = 151,
    kEventControlArbitraryMessage = 201,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowShowing = 22,
    kEventWindowHiding = 23,
    kEventWindowShown = 24,
    kEventWindowHidden = 25,
    kEventWindowClose = 72,
    kEventWindowClosed = 73,
    kEventWindowHandleContentClick = 85,
    kEventWindowModified = 1007,
    kEventWindowPaint = 1013,
    kEventMenuOpening = 4,
    kEventMenuEnableItems = 8,
    kEventTextInputUnicodeForKeyEvent = 2,
};

enum : EventParamName {
    kEventParamDirectObject = '----',
    kEventParamMouseLocation = 'mloc',
    kEventParamWindowMouseLocation = 'wmou',
    kEventParamKeyModifiers = 'kmod',
    kEventParamMouseButton = 'mbtn',
    kEventParamClickCount = 'ccnt',
    kEventParamMouseChord = 'chor',
    kEventParamMouseDelta = 'mdta',
    kEventParamMouseWheelAxis = 'mwax',
    kEventParamMouseWheelDelta = 'mwdl',
    kEventParamKeyCode = 'kcod',
    kEventParamKeyMacCharCodes = 'kchr',
    kEventParamKeyboardType = 'kbdt',
    kEventParamTextInputSendText = 'tstx',
    kEventParamWindowRef = 'wind',
    kEventParamCGContextRef = 'cntx',
    kEventParamControlPart = 'cprt',
    kEventParamControlRef = 'ctrl',
    kEventParamControlWouldAcceptDrop = 'cldg',
    kEventParamDragRef = 'drag',
    kEventParamWindowModifiedFlag = 'wmff',
    kEventParamControlMessage = 'cmsg',
    kEventParamControlParam = 'cprm',
    kEventParamControlResult = 'crsl',
    kEventParamRgnHandle = 'rgnh',
    // A posted event with these goes to that target with those options instead of the dispatcher.
    kEventParamPostTarget = 'ptrg',
    kEventParamPostOptions = 'popt',
};

enum : EventParamType {
    typeHIPoint = 'hipt',
    typeQDPoint = 'QDpt',
    typeWindowRef = 'wind',
    typeControlRef = 'ctrl',
    typeMenuRef = 'menu',
    typeCGContextRef = 'cntx',
    typeDragRef = 'drag',
    typeEventHotKeyID = 'hkid',
    typeHICommand = 'hcmd',
    typeMouseButton = 'mbtn',
    typeMouseWheelAxis = 'mwax',
    typeCFStringRef = 'cfst',
    typeEventRef = 'evrf',
    typeControlPartCode = 'cprt',
    typeQDRgnHandle = 'rgnh',
    typeEventTargetRef = 'etrg',
    typeEventTargetOptions = 'eopt',
};

// Events.
OSStatus CreateEvent(const void* allocator, EventClass eventClass, EventKind kind, EventTime when,
    EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
ItemCount GetEventRetainCount(EventRef event);
EventRef CopyEvent(EventRef event);
EventClass GetEventClass(EventRef event);
EventKind GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
OSStatus SetEventTime(EventRef event, EventTime when);
EventAttributes GetEventAttributes(EventRef event);

// Parameters are typed bytes. Getting one that is missing, or asking for another type than the
// stored one (typeWildCard accepts any), answers eventParameterNotFoundErr.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
    const void* data);
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
    EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize, void* outData);
OSStatus RemoveEventParameter(EventRef event, EventParamName name);

// Targets and handlers. Handlers run newest first; a handler passes the event on by returning
// eventNotHandledErr, and the event then goes to the target's enclosing target (control, its
// superviews, window, application) unless kEventTargetDontPropagate is given.
EventTargetRef GetApplicationEventTarget();
EventTargetRef GetEventDispatcherTarget();
EventTargetRef GetEventMonitorTarget();
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
    const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
inline OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, ItemCount numTypes,
    const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, list, userData, outRef);
}
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list);
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, OptionBits options);
// The event being dispatched on this thread, or null.
EventRef GetCurrentEvent();

// Queues and loops.
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
// Thread-safe; the event goes to the dispatcher target on the queue's thread, highest priority
// first and in posting order within a priority.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);
Boolean IsEventInQueue(EventQueueRef queue, EventRef event);
ItemCount GetNumEventsInQueue(EventQueueRef queue);
OSStatus FlushEventQueue(EventQueueRef queue);

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
// Runs the main loop until QuitApplicationEventLoop (or the application target's quit command).
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
// Services the calling thread's loop for `timeout` seconds (kEventDurationForever: until quit).
// Answers eventLoopTimedOutErr, or eventLoopQuitErr after QuitEventLoop.
OSStatus RunCurrentEventLoop(EventTimeout timeout);
OSStatus QuitEventLoop(EventLoopRef loop);
EventTime GetCurrentEventTime();

// Event-loop timers on the loop's thread. Interval 0 fires once; the timer stays installed and
// may be re-armed. A next fire time of kEventDurationForever disarms it. Installing on another
// thread's loop is allowed.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
    EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);

// System hot keys: one registration per key and modifiers (eventHotKeyExistsErr otherwise).
OSStatus RegisterEventHotKey(UInt32 keyCode, UInt32 modifiers, EventHotKeyID id, EventTargetRef target,
    OptionBits options, EventHotKeyRef* outRef);
OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey);

// Current input state (injected by tests or by input arriving at the process).
UInt32 GetCurrentKeyModifiers();
UInt32 GetCurrentEventKeyModifiers();
UInt32 GetCurrentButtonState();
UInt32 GetCurrentEventButtonState();
Boolean Button();

namespace standin::events {

// One pass of the calling thread's loop (queued events, due timers, descriptors); waits at most
// `timeout` seconds. Returns whether anything ran.
bool RunOnePass(double timeout = 0.0);
// Runs passes without waiting until nothing is left to do; returns how many did something.
int RunUntilIdle(int limit = 1000);

// A test presses a system hot key: when one is registered for the key and modifiers, 'keyb'
// kinds 5 and then 6 are sent to its target with the hot key ID; returns whether one matched.
bool PressHotKey(UInt32 keyCode, UInt32 modifiers);
// Registered hot keys, for tests.
std::size_t HotKeyCount();
struct RegisteredHotKey {
    UInt32 keyCode;
    UInt32 modifiers; // as matched: command, shift, option and control only
    EventHotKeyID id;
};
// In registration order.
std::vector<RegisteredHotKey> RegisteredHotKeys();

// The next InstallEventLoopTimer (any thread) answers `error` and installs nothing.
void FailNextTimerInstall(OSStatus error);

void SetKeyModifiers(UInt32 modifiers);
void SetButtonState(UInt32 buttons);

}

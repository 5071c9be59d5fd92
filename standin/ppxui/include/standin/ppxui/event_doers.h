/*
 * Declares the event-doer base and the classes built on it. EventDoer holds one event type and its
 * installations, and its static Dispatch has the signature of a toolkit handler callback.
 * PPX_DOER_CLASS stamps out one subclass per event kind whose Invoke reads typed parameters from
 * the event and passes them to a pure operation the application overrides. SpecificCommandDoer
 * does the same for the framework's 'Pcmd' events, keyed by command ID, which EventUtils sends or
 * posts.
 */
#pragma once
// Event doers: each installs one Carbon handler for one event class and kind on a target and
// calls one virtual operation of the object. A class may have many doers as bases; install each
// with its qualified Install (e.g. ControlDrawDoer::Install(target)). An operation answers noErr
// when it consumed the event, eventNotHandledErr to pass it on. Exceptions never leave a handler:
// an OSError answers its status, anything else eventInternalErr.

#include "standin/ppxui/sys_event.h"
#include "standin/toolkit/types.h"

namespace PPx {

class EventDoer {
public:
    // The class and kind fix the one event type the doer serves; mSpec has no setter, so they hold
    // for the doer's whole life.
    EventDoer(EventClass eventClass, EventKind kind);
    // Virtual, so a doer deleted through an EventDoer pointer destroys the whole derived object.
    virtual ~EventDoer();
    // Copying and assignment are deleted; a class with doer bases is therefore neither copyable
    // nor assignable.
    EventDoer(const EventDoer&) = delete;
    EventDoer& operator=(const EventDoer&) = delete;

    // Throws OSError "InstallEventHandler failed" (also for a null target). A doer may serve several
    // targets: installing on another target keeps the earlier installations; on the same, replaces it.
    void Install(EventTargetRef target);
    // Removes every installation.
    void Remove();
    // True while the latest installation or any kept earlier one is in place.
    bool IsInstalled() const { return mHandler.IsInstalled() || !mEarlier.empty(); }
    // The latest installed handler; SysEventHandler fields may take it over.
    SysEventHandler& Handler() { return mHandler; }

protected:
    // Each macro class overrides this in its private section and forwards to its operation, so
    // application code overrides the operation rather than Invoke.
    virtual OSStatus Invoke(SysCarbonEvent& event) = 0;

private:
    // A static member has no this, so whatever object it reaches must come through its arguments,
    // such as data.
    static OSStatus Dispatch(EventHandlerCallRef callRef, EventRef event, void* data);
    EventTypeSpec mSpec;
    // The installation on the most recent target; Handler() exposes it.
    SysEventHandler mHandler;
    // Installations on earlier targets, kept so that Install on a new target does not drop them.
    std::vector<SysEventHandler> mEarlier;
};

// A doer class with one pure operation; `Extract` reads the event's parameters that `Args` passes.
// Kept defined for the other doer headers.
#define PPX_DOER_CLASS(Name, Class, Kind, Operation, Params, Args, Extract)        \
    class Name : public EventDoer {                                                \
    public:                                                                        \
        Name() : EventDoer(Class, Kind) { }                                        \
                                                                                   \
    protected:                                                                     \
        virtual OSStatus Operation Params = 0;                                     \
                                                                                   \
    private:                                                                       \
        OSStatus Invoke(SysCarbonEvent& ioEvent) override                          \
        {                                                                          \
            Extract;                                                               \
            return Operation Args;                                                 \
        }                                                                          \
    };

// The control and window extractors use GetParameter for a direct object the operation needs,
// while the mouse and key fields use TryGetParameter with locals that start at zero for the case
// where the parameter is absent.
#define PPX_CONTROL ControlRef control = ioEvent.GetParameter<ControlRef>(kEventParamDirectObject, typeControlRef)
#define PPX_WINDOW WindowRef window = ioEvent.GetParameter<WindowRef>(kEventParamDirectObject, typeWindowRef)
// Reads the window-relative location, kEventParamWindowMouseLocation; MouseMovedDoer and
// MouseDownDoer below read the global kEventParamMouseLocation instead.
#define PPX_MOUSE                                                                                        \
    HIPoint where {};                                                                                    \
    ioEvent.TryGetParameter(kEventParamWindowMouseLocation, typeHIPoint, where);                         \
    UInt32 modifiers = 0;                                                                                \
    ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers)

// Each use expands to a class; for ControlDrawDoer, Invoke runs "ControlRef control = ...;
// CGContextRef context = ...;" and returns DoControlDraw(ioEvent, control, context). Params and
// Args are parenthesized so their commas stay inside one macro argument, and the application doers
// pass (void)0 as Extract because they read nothing. In CommandProcessDoer the HICommand is a
// local copy, so changes DoCommandProcess makes to ioCommand do not reach the event.
PPX_DOER_CLASS(ControlDrawDoer, kEventClassControl, kEventControlDraw, DoControlDraw,
    (SysCarbonEvent & ioEvent, ControlRef inControl, CGContextRef inContext), (ioEvent, control, context),
    PPX_CONTROL; CGContextRef context = ioEvent.GetParameter<CGContextRef>(kEventParamCGContextRef, typeCGContextRef))
PPX_DOER_CLASS(ControlClickDoer, kEventClassControl, kEventControlClick, DoControlClick,
    (SysCarbonEvent & ioEvent, ControlRef inControl, HIPoint inWhere, UInt32 inModifiers),
    (ioEvent, control, where, modifiers), PPX_CONTROL; PPX_MOUSE)
PPX_DOER_CLASS(ControlTrackDoer, kEventClassControl, kEventControlTrack, DoControlTrack,
    (SysCarbonEvent & ioEvent, ControlRef inControl, HIPoint inWhere, UInt32 inModifiers),
    (ioEvent, control, where, modifiers), PPX_CONTROL; PPX_MOUSE)
PPX_DOER_CLASS(ControlValueFieldChangedDoer, kEventClassControl, kEventControlValueFieldChanged,
    DoControlValueFieldChanged, (SysCarbonEvent & ioEvent, ControlRef inControl), (ioEvent, control), PPX_CONTROL)
PPX_DOER_CLASS(HotKeyPressedDoer, kEventClassKeyboard, kEventHotKeyPressed, DoHotKeyPressed,
    (SysCarbonEvent & ioEvent, const EventHotKeyID& inHotKeyID), (ioEvent, id),
    EventHotKeyID id = ioEvent.GetParameter<EventHotKeyID>(kEventParamDirectObject, typeEventHotKeyID))
PPX_DOER_CLASS(WindowShowingDoer, kEventClassWindow, kEventWindowShowing, DoWindowShowing,
    (SysCarbonEvent & ioEvent, WindowRef inWindow), (ioEvent, window), PPX_WINDOW)
PPX_DOER_CLASS(WindowHidingDoer, kEventClassWindow, kEventWindowHiding, DoWindowHiding,
    (SysCarbonEvent & ioEvent, WindowRef inWindow), (ioEvent, window), PPX_WINDOW)
PPX_DOER_CLASS(WindowShownDoer, kEventClassWindow, kEventWindowShown, DoWindowShown,
    (SysCarbonEvent & ioEvent, WindowRef inWindow), (ioEvent, window), PPX_WINDOW)
PPX_DOER_CLASS(WindowHiddenDoer, kEventClassWindow, kEventWindowHidden, DoWindowHidden,
    (SysCarbonEvent & ioEvent, WindowRef inWindow), (ioEvent, window), PPX_WINDOW)
PPX_DOER_CLASS(WindowClosedDoer, kEventClassWindow, kEventWindowClosed, DoWindowClosed,
    (SysCarbonEvent & ioEvent, WindowRef inWindow), (ioEvent, window), PPX_WINDOW)
PPX_DOER_CLASS(WindowCloseDoer, kEventClassWindow, kEventWindowClose, DoWindowClose,
    (SysCarbonEvent & ioEvent, WindowRef inWindow), (ioEvent, window), PPX_WINDOW)
PPX_DOER_CLASS(WindowHandleContentClickDoer, kEventClassWindow, kEventWindowHandleContentClick,
    DoWindowHandleContentClick, (SysCarbonEvent & ioEvent, WindowRef inWindow, HIPoint inWhere, UInt32 inModifiers),
    (ioEvent, window, where, modifiers), PPX_WINDOW; PPX_MOUSE)
PPX_DOER_CLASS(AppActivatedDoer, kEventClassApplication, kEventAppActivated, DoAppActivated,
    (SysCarbonEvent & ioEvent), (ioEvent), (void)0)
PPX_DOER_CLASS(AppDeactivatedDoer, kEventClassApplication, kEventAppDeactivated, DoAppDeactivated,
    (SysCarbonEvent & ioEvent), (ioEvent), (void)0)
PPX_DOER_CLASS(AppFrontSwitchedDoer, kEventClassApplication, kEventAppFrontSwitched, DoAppFrontSwitched,
    (SysCarbonEvent & ioEvent), (ioEvent), (void)0)
PPX_DOER_CLASS(MouseMovedDoer, kEventClassMouse, kEventMouseMoved, DoMouseMoved,
    (SysCarbonEvent & ioEvent, HIPoint inGlobal, UInt32 inModifiers), (ioEvent, global, modifiers),
    HIPoint global {}; ioEvent.TryGetParameter(kEventParamMouseLocation, typeHIPoint, global); UInt32 modifiers = 0;
    ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers))
PPX_DOER_CLASS(MouseDownDoer, kEventClassMouse, kEventMouseDown, DoMouseDown,
    (SysCarbonEvent & ioEvent, HIPoint inGlobal, UInt32 inModifiers), (ioEvent, global, modifiers),
    HIPoint global {}; ioEvent.TryGetParameter(kEventParamMouseLocation, typeHIPoint, global); UInt32 modifiers = 0;
    ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers))
PPX_DOER_CLASS(CommandProcessDoer, kEventClassCommand, kEventCommandProcess, DoCommandProcess,
    (SysCarbonEvent & ioEvent, HICommand & ioCommand, UInt32 inModifiers), (ioEvent, command, modifiers),
    HICommand command = ioEvent.GetParameter<HICommand>(kEventParamDirectObject, typeHICommand); UInt32 modifiers = 0;
    ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers))

PPX_DOER_CLASS(RawKeyDownDoer, kEventClassKeyboard, kEventRawKeyDown, DoRawKeyDown,
    (SysCarbonEvent & ioEvent, char inCharCode, UInt32 inKeyCode, UInt32 inModifiers, UInt32 inKeyboardType),
    (ioEvent, charCode, keyCode, modifiers, keyboardType),
    char charCode = 0; ioEvent.TryGetParameter(kEventParamKeyMacCharCodes, typeChar, charCode); UInt32 keyCode = 0;
    ioEvent.TryGetParameter(kEventParamKeyCode, typeUInt32, keyCode); UInt32 modifiers = 0;
    ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers); UInt32 keyboardType = 0;
    ioEvent.TryGetParameter(kEventParamKeyboardType, typeUInt32, keyboardType))
PPX_DOER_CLASS(RawKeyModifiersChangedDoer, kEventClassKeyboard, kEventRawKeyModifiersChanged, DoRawKeyModifiersChanged,
    (SysCarbonEvent & ioEvent, UInt32 inModifiers), (ioEvent, modifiers),
    UInt32 modifiers = 0; ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers))
PPX_DOER_CLASS(MouseWheelMovedDoer, kEventClassMouse, kEventMouseWheelMoved, DoMouseWheelMoved,
    (SysCarbonEvent & ioEvent, UInt16 inAxis, SInt32 inDelta, UInt32 inModifiers), (ioEvent, axis, delta, modifiers),
    UInt16 axis = 0; ioEvent.TryGetParameter(kEventParamMouseWheelAxis, typeMouseWheelAxis, axis); SInt32 delta = 0;
    ioEvent.TryGetParameter(kEventParamMouseWheelDelta, typeSInt32, delta); UInt32 modifiers = 0;
    ioEvent.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers))
PPX_DOER_CLASS(MenuOpeningDoer, kEventClassMenu, kEventMenuOpening, DoMenuOpening,
    (SysCarbonEvent & ioEvent, MenuRef inMenu), (ioEvent, menu),
    MenuRef menu = nullptr; ioEvent.TryGetParameter(kEventParamDirectObject, typeMenuRef, menu))

#undef PPX_MOUSE
#undef PPX_WINDOW
#undef PPX_CONTROL

// The framework's command event: class 'Pcmd', kind = the command ID, the HICommand as direct
// object.
inline constexpr EventClass kEventClassPPxCommand = 'Pcmd';

// Distinguishes the DoSpecificCommand operations of several SpecificCommandDoer bases.
template<UInt32 CommandID>
struct CommandTag { };

// Handles one framework command: a class can have several bases, e.g. SpecificCommandDoer<'save'>
// and SpecificCommandDoer<'open'>, and override each one's DoSpecificCommand separately.
template<UInt32 CommandID>
class SpecificCommandDoer : public EventDoer {
public:
    // The event kind is the command ID itself, so the doer receives only 'Pcmd' events whose kind
    // equals CommandID, such as those SendCommandID and PostCommandID make for that ID.
    SpecificCommandDoer() : EventDoer(kEventClassPPxCommand, CommandID) { }

protected:
    // The tag carries no data; it gives each base's operation a distinct signature. Without it,
    // the identical pure functions of two bases would both be overridden by one function in the
    // derived class.
    virtual OSStatus DoSpecificCommand(SysCarbonEvent& ioEvent, CommandTag<CommandID>) = 0;

private:
    // Passes a fresh empty tag to select this base's overload.
    OSStatus Invoke(SysCarbonEvent& ioEvent) override { return DoSpecificCommand(ioEvent, CommandTag<CommandID> {}); }
};

namespace EventUtils {

// Sends the command event 'Pcmd' / commandID (direct object: the HICommand) to the target.
OSStatus SendCommandID(UInt32 commandID, EventTargetRef target, OptionBits options = 0);
// Posts it to the main queue, to be sent to the target.
OSStatus PostCommandID(UInt32 commandID, EventTargetRef target, OptionBits options = 0,
    EventPriority priority = kEventPriorityStandard);

}

}

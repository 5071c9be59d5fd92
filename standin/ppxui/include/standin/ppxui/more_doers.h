/*
 * Abstract doer bases that each bind one Carbon event class and kind to a pure virtual hook. Each
 * base reads the event's direct object (a control, window or menu) or flag before making the call.
 * The shared dispatcher calls the private Invoke override, and Invoke forwards to the Do… hook, so
 * a subclass only writes the hook. CommandConverter installs one handler for HICommand process and
 * update-status events. Process events go to DoCommandProcess, and status requests are re-sent as
 * 'Pups' events to the same target. SpecificMenuCommandDoer<CommandID> listens for 'Pcmd' and
 * 'Pups' events of one kind, so it hears both when it shares that target.
 */
#pragma once
// Further doers: the window's paint event, the control's contextual-menu click and drag events,
// and menu commands (the framework's command event 'Pcmd' and its menu-status event 'Pups').

#include "standin/ppxui/event_doers.h"

namespace PPx {

// In this class the event kind is a command ID rather than a fixed kind constant, so each handler
// registers for the IDs it serves.
inline constexpr EventClass kEventClassPPxMenuStatus = 'Pups';

class WindowPaintDoer : public EventDoer {
public:
    WindowPaintDoer() : EventDoer(kEventClassWindow, kEventWindowPaint) { }

protected:
    // The hook gets only the raw event; an override that needs the window reads it from the event
    // itself, unlike the window doers built below.
    virtual OSStatus DoWindowPaint(SysCarbonEvent& ioEvent) = 0;

private:
    // Private yet overridden: only the base's dispatcher calls it, and a subclass customises the
    // hook instead.
    OSStatus Invoke(SysCarbonEvent& ioEvent) override { return DoWindowPaint(ioEvent); }
};

// The control-event doers below pass the event's control (direct object).
#define PPX_CONTROL_DOER(Name, Kind, Operation)                                                      \
    class Name : public EventDoer {                                                                  \
    public:                                                                                          \
        Name() : EventDoer(kEventClassControl, Kind) { }                                             \
                                                                                                     \
    protected:                                                                                       \
        virtual OSStatus Operation(SysCarbonEvent& ioEvent, ControlRef inControl) = 0;               \
                                                                                                     \
    private:                                                                                         \
        OSStatus Invoke(SysCarbonEvent& ioEvent) override                                            \
        {                                                                                            \
            return Operation(ioEvent, ioEvent.GetParameter<ControlRef>(kEventParamDirectObject, typeControlRef)); \
        }                                                                                            \
    };

// Each expansion reads the control as a ControlRef; when the event lacks it, GetParameter throws
// OSError, the dispatcher returns that status, and the hook is never called.
PPX_CONTROL_DOER(ControlContextualMenuClickDoer, kEventControlContextualMenuClick, DoControlContextualMenuClick)
PPX_CONTROL_DOER(ControlDragEnterDoer, kEventControlDragEnter, DoControlDragEnter)
PPX_CONTROL_DOER(ControlDragWithinDoer, kEventControlDragWithin, DoControlDragWithin)
PPX_CONTROL_DOER(ControlDragLeaveDoer, kEventControlDragLeave, DoControlDragLeave)
PPX_CONTROL_DOER(ControlDragReceiveDoer, kEventControlDragReceive, DoControlDragReceive)
// The control's arbitrary message ('cntl' 201), which SendControlMessage delivers.
PPX_CONTROL_DOER(ControlArbitraryMessageDoer, kEventControlArbitraryMessage, DoControlArbitraryMessage)

#undef PPX_CONTROL_DOER

// The window-event doers below pass the event's window (direct object).
#define PPX_WINDOW_DOER(Name, Kind, Operation)                                                       \
    class Name : public EventDoer {                                                                  \
    public:                                                                                          \
        Name() : EventDoer(kEventClassWindow, Kind) { }                                              \
                                                                                                     \
    protected:                                                                                       \
        virtual OSStatus Operation(SysCarbonEvent& ioEvent, WindowRef inWindow) = 0;                 \
                                                                                                     \
    private:                                                                                         \
        OSStatus Invoke(SysCarbonEvent& ioEvent) override                                            \
        {                                                                                            \
            return Operation(ioEvent, ioEvent.GetParameter<WindowRef>(kEventParamDirectObject, typeWindowRef)); \
        }                                                                                            \
    };

PPX_WINDOW_DOER(WindowActivatedDoer, kEventWindowActivated, DoWindowActivated)
PPX_WINDOW_DOER(WindowDeactivatedDoer, kEventWindowDeactivated, DoWindowDeactivated)

#undef PPX_WINDOW_DOER

// The window's modified mark changed: the new mark ('wmff') is passed.
class WindowModifiedDoer : public EventDoer {
public:
    // Registers for the window class alone, so the same doer must be installed on a window's
    // target to hear of that window.
    WindowModifiedDoer() : EventDoer(kEventClassWindow, kEventWindowModified) { }

protected:
    virtual OSStatus DoWindowModified(SysCarbonEvent& ioEvent, WindowRef inWindow, bool inModified) = 0;

private:
    OSStatus Invoke(SysCarbonEvent& ioEvent) override
    {
        // Starts false so that a missing flag parameter reports the window as unmodified.
        Boolean modified = false;
        // A failed read is ignored on purpose: the hook still runs with the false default.
        ioEvent.TryGetParameter(kEventParamWindowModifiedFlag, typeBoolean, modified);
        // The window, unlike the flag, is required; a missing window throws before the hook runs.
        return DoWindowModified(ioEvent, ioEvent.GetParameter<WindowRef>(kEventParamDirectObject, typeWindowRef),
            modified);
    }
};

// The menu is about to show: its items' enabling ('menu' 8, the menu as direct object).
class MenuEnableItemsDoer : public EventDoer {
public:
    MenuEnableItemsDoer() : EventDoer(kEventClassMenu, kEventMenuEnableItems) { }

protected:
    virtual OSStatus DoMenuEnableItems(SysCarbonEvent& ioEvent, MenuRef inMenu) = 0;

private:
    OSStatus Invoke(SysCarbonEvent& ioEvent) override
    {
        // A missing menu throws OSError, which the dispatcher turns into the returned status.
        return DoMenuEnableItems(ioEvent, ioEvent.GetParameter<MenuRef>(kEventParamDirectObject, typeMenuRef));
    }
};

// Turns HICommands ('cmds' 1, from controls, menus and the menu bar) into the framework's command
// events through DoCommandProcess; their status requests ('cmds' 2) become 'Pups' / the command ID,
// sent to the target the converter is installed on.
class CommandConverter {
public:
    CommandConverter() = default;
    virtual ~CommandConverter() = default;
    // Copying is deleted because the installed handler carries this object's address as its user
    // data.
    CommandConverter(const CommandConverter&) = delete;
    CommandConverter& operator=(const CommandConverter&) = delete;

    // Throws OSError "InstallEventHandler failed".
    void Install(EventTargetRef target)
    {
        // One handler covers both kinds; Dispatch tells them apart by kind and gets this object
        // back through the data pointer.
        mHandler.Install(target, Dispatch,
            { { kEventClassCommand, kEventCommandProcess }, { kEventClassCommand, kEventCommandUpdateStatus } }, this);
    }
    void Remove() { mHandler.Remove(); }
    bool IsInstalled() const { return mHandler.IsInstalled(); }

protected:
    virtual OSStatus DoCommandProcess(SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers) = 0;
    // The target given to Install; status events are re-sent here, so SpecificMenuCommandDoer
    // objects must be installed on it too.
    EventTargetRef ConverterTarget() const { return mHandler.GetTarget(); }

private:
    static OSStatus Dispatch(EventHandlerCallRef callRef, EventRef event, void* data)
    {
        SysCarbonEvent wrapped(event, callRef);
        auto* converter = static_cast<CommandConverter*>(data);
        try {
            // Both kinds need the HICommand; if it is missing, the OSError is caught below and its
            // status is returned.
            HICommand command = wrapped.GetParameter<HICommand>(kEventParamDirectObject, typeHICommand);
            if (wrapped.GetKind() == kEventCommandProcess) {
                UInt32 modifiers = 0;
                // Modifiers default to 0 when the event carries none.
                wrapped.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers);
                return converter->DoCommandProcess(wrapped, command, modifiers);
            }
            // Only the two registered kinds arrive, so this path handles status updates. For
            // example, command ID 'xxxx' becomes 'Pups'/'xxxx', which only
            // SpecificMenuCommandDoer<'xxxx'> handles. This object owns the new event.
            SysCarbonEvent status(kEventClassPPxMenuStatus, command.commandID);
            status.SetParameter(kEventParamDirectObject, typeHICommand, command);
            // The send's result is returned as the status request's own result, so an unanswered
            // request stays unanswered.
            return status.SendTo(converter->ConverterTarget());
        } catch (const OSError& error) {
            // Exceptions must not cross back into the C event system, so each is turned into a
            // status code here.
            return error.GetStatus();
        } catch (...) {
            return eventInternalErr;
        }
    }
    SysEventHandler mHandler;
};

// A menu command: 'Pcmd' / CommandID runs DoSpecificCommand; 'Pups' / CommandID asks for the
// item's status, enabled unless DoSpecificCommandStatus says otherwise.
template<UInt32 CommandID>
class SpecificMenuCommandDoer {
public:
    SpecificMenuCommandDoer() = default;
    virtual ~SpecificMenuCommandDoer() = default;
    SpecificMenuCommandDoer(const SpecificMenuCommandDoer&) = delete;
    SpecificMenuCommandDoer& operator=(const SpecificMenuCommandDoer&) = delete;

    void Install(EventTargetRef target)
    {
        // Registers the same kind under both classes, so one handler serves both the command and
        // its status request.
        mHandler.Install(target, Dispatch, { { kEventClassPPxCommand, CommandID }, { kEventClassPPxMenuStatus, CommandID } },
            this);
    }
    void Remove() { mHandler.Remove(); }
    bool IsInstalled() const { return mHandler.IsInstalled(); }

protected:
    virtual OSStatus DoSpecificCommand(SysCarbonEvent& ioEvent, CommandTag<CommandID>) = 0;
    // The default noErr leaves the item enabled.
    virtual OSStatus DoSpecificCommandStatus(SysCarbonEvent&, CommandTag<CommandID>) { return noErr; }

private:
    static OSStatus Dispatch(EventHandlerCallRef callRef, EventRef event, void* data)
    {
        SysCarbonEvent wrapped(event, callRef);
        auto* doer = static_cast<SpecificMenuCommandDoer*>(data);
        try {
            // Only two classes are registered, so anything that is not 'Pcmd' is a 'Pups' status
            // request. The tag's type differs for each CommandID, so a class deriving from several
            // instantiations overrides each one's hooks separately.
            return wrapped.GetClass() == kEventClassPPxCommand ? doer->DoSpecificCommand(wrapped, CommandTag<CommandID> {})
                                                              : doer->DoSpecificCommandStatus(wrapped, CommandTag<CommandID> {});
        } catch (const OSError& error) {
            return error.GetStatus();
        } catch (...) {
            return eventInternalErr;
        }
    }
    SysEventHandler mHandler;
};

}

#pragma once
// Actions: the host's action manager, the active context an action runs in, and the component a
// plug-in declares behind its own actions. The manager is an implementation of the application
// boss; its numbered operations go to the effect log as (interface ID, operation, action ID).

#include "standin/pagelayout/layout_view.h"
#include "standin/pagelayout/object_model.h"

class IControlView;

// The point the host passes when an action does not come from a click.
inline constexpr PMPoint kInvalidMousePoint { -32768, -32768 };

class IActionManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E1 };
    // operation 8: the action is declared and may run now.
    virtual bool16 IsValidAction(ActionID action) const = 0;
    // operation 13: runs the action as a menu choice would (a plug-in's action reaches its
    // component's DoAction).
    virtual void PerformAction(IActiveContext* context, ActionID action, const PMPoint& mouse = kInvalidMousePoint,
        IControlView* widget = nullptr) = 0;
};

class IActionComponent : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E2 };
    virtual void DoAction(IActiveContext* context, ActionID action, const PMPoint& mouse, IControlView* widget) = 0;
};

// Base of a plug-in's action component.
class CActionComponent : public CPMUnknown<IActionComponent> {
public:
    using CPMUnknown::CPMUnknown;
    void DoAction(IActiveContext*, ActionID, const PMPoint&, IControlView*) override { }
};

// The session's active context, not reference-added; null without a session.
IActiveContext* GetActiveContext();

// The action manager and the active context.
#include "host_ui_state.h"

#include "standin/pagelayout/tools.h"

#include <cstdio>

namespace standin::pagelayout {

namespace {

class ActionManagerImpl final : public CPMUnknown<IActionManager> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 IsValidAction(ActionID action) const override
    {
        // Logged as operation 8 with the action's number in hex. An action counts as valid when it
        // has been declared and its state is anything but late, so a declared but disabled action
        // is still valid here.
        Model::RecordEffect(kDefaultIID.Get(), 8, Hex(action.Get()));
        const auto& actions = TheHostUI().actions;
        const auto it = actions.find(action.Get());
        return it != actions.end() && it->second.state != ActionState::late;
    }
    void PerformAction(IActiveContext* context, ActionID action, const PMPoint& mouse, IControlView* widget) override
    {
        // The manager and other host code share one path, so both are logged and filtered the same
        // way.
        PerformHostAction(context, action, mouse, widget);
    }
};

// For example, the point (12.5, 3) gives "12.5,3".
std::string PointText(const PMPoint& point)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", point.x, point.y);
    return text;
}

}

void PerformHostAction(IActiveContext* context, ActionID action, const PMPoint& mouse, IControlView* widget)
{
    HostUIState& ui = TheHostUI();
    // Logged as operation 13 before any check, so undeclared or disabled actions still leave a log
    // entry.
    Model::RecordEffect(IActionManager::kDefaultIID.Get(), 13,
        Hex(action.Get()) + " " + PointText(mouse) + (widget ? " widget" : ""));
    const auto it = ui.actions.find(action.Get());
    if (it == ui.actions.end() || it->second.state != ActionState::enabled)
        return;
    // Only enabled actions reach this point and are recorded as performed, even when no component
    // is attached.
    ui.performed.push_back(action.Get());
    if (!it->second.component.get())
        return;
    // When the component's boss lacks IActionComponent, the action is recorded but nothing runs.
    InterfacePtr<IActionComponent> component(it->second.component.get());
    if (component)
        component->DoAction(context, action, mouse, widget);
}

void AddActionManager(Boss& application)
{
    application.Add<ActionManagerImpl>(IActionManager::kDefaultIID);
}

void HostUI::SetActionManagerPresent(bool present)
{
    Boss* application = Model::ApplicationBoss();
    if (!present)
        application->Remove(IActionManager::kDefaultIID);
    else if (!application->Has(IActionManager::kDefaultIID))
        application->Add<ActionManagerImpl>(IActionManager::kDefaultIID);
}

bool HostUI::SetActionState(ActionID action, ActionState state)
{
    auto& actions = TheHostUI().actions;
    const auto it = actions.find(action.Get());
    // Returns false for an action that was never declared. The menu bar is rebuilt only when
    // installed, so its menus show the new state.
    if (it == actions.end())
        return false;
    it->second.state = state;
    if (TheHostUI().menuBarInstalled)
        BuildMenuBar();
    return true;
}

void HostUI::DeclareAction(ActionID action, const std::string& menuPath, IPMUnknown* component, ActionState state)
{
    ActionData data { menuPath, state, {} };
    if (component) {
        // forget keeps the InterfacePtr from releasing the queried reference when it leaves scope,
        // and the BossRef is built from that pointer.
        InterfacePtr<IBossIdentity> boss(component);
        data.component = BossRef(static_cast<Boss*>(boss.forget()));
    }
    // Declaring an action again replaces its earlier menu path, state and component.
    TheHostUI().actions[action.Get()] = std::move(data);
    if (TheHostUI().menuBarInstalled)
        BuildMenuBar();
}

std::vector<uint32> HostUI::PerformedActions() { return TheHostUI().performed; }

}

IActiveContext* GetActiveContext()
{
    InterfacePtr<ISession> session(QueryHostSession());
    // Null when there is no session or the session lacks IActiveContext.
    InterfacePtr<IActiveContext> context(session.get());
    return context.get(); // the session keeps it
}

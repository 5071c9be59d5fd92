#pragma once
// The host interface's process-wide state: actions and menus, alerts, dialogs, scripting and the
// plug-in list.

#include "model_state.h"

#include "standin/pagelayout/actions.h"
#include "standin/pagelayout/host_ui.h"
#include "standin/pagelayout/plugin_list.h"

#include <deque>
#include <map>

namespace standin::pagelayout {

struct ActionData {
    std::string menuPath; // "Main:Help:About Trelvo..."; empty for an action without an item
    ActionState state = ActionState::enabled;
    BossRef component; // none for the host's own actions
};

struct DialogDeclaration {
    PluginID plugin;
    RsrcType kind;
    RsrcID number;
    std::vector<std::pair<PMIID, ImplementationEntry>> implementations;
};

struct ScriptProviderData {
    BossRef provider;
    std::vector<ScriptID> events;
    std::vector<ScriptID> properties;
};

struct HostUIState {
    std::map<uint32, ActionData> actions;
    std::vector<uint32> performed;
    bool menuBarInstalled = false;
    std::vector<std::string> stringBundles;
    std::deque<int16> alertButtons;
    std::vector<AlertRecord> alerts;
    std::vector<DialogDeclaration> dialogDeclarations;
    std::vector<BossRef> dialogs;
    std::vector<DialogRecord> dialogRecords;
    bool refuseDialogs = false;
    std::vector<ScriptProviderData> scriptProviders;
    std::vector<ScriptRecord> scripts;
    std::map<uint32, std::string> plugInFiles;
    bool plugInListFinds = true;
};

HostUIState& TheHostUI();
// The host's own actions with their items; called when the state is made and on Reset.
void AddHostActions(HostUIState& ui);
// The application boss's action manager, dialog manager and plug-in list.
void AddHostUIImplementations(Boss& application);
void AddActionManager(Boss& application);
void BuildMenuBar();
void PerformHostAction(IActiveContext* context, ActionID action, const PMPoint& mouse, IControlView* widget);

}

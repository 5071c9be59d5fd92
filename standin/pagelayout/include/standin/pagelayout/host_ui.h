#pragma once
// The host's user interface seen from tests and the host program's control frames: its menu bar
// and actions, the alerts shown, the dialogs made, script requests and the plug-in list.
//
// Menu bar: the system menu "Apple" (its untitled first item brings the menus up to date), the
// host's own menus (File, Edit, Object, View, Window, Help) and the plug-ins' actions at their
// declared places ("Main:Help:About Trelvo..."). An item's command ID is its action ID; its
// enabled state is the action's, worked out when the item is read. Choosing an item performs its
// action through the action manager; the untitled item declares the actions waiting for it.

#include "standin/pagelayout/dialogs.h"
#include "standin/pagelayout/plugin.h"
#include "standin/pagelayout/scripting.h"

#include <string>
#include <utility>
#include <vector>

namespace standin::pagelayout {


// enabled/disabled: declared in that state; late: declared at the next update of the menus.
enum class ActionState { enabled, disabled, late };

struct AlertRecord {
    std::string kind; // "modal" or "information"
    std::string text;
    std::vector<std::string> buttons;
    int16 defaultButton;
    int16 answer;
    bool operator==(const AlertRecord&) const = default;
};

struct DialogRecord {
    uint32 plugin;
    RsrcType kind;
    RsrcID number;
    std::string locale;
    int32 mode;
    std::string outcome; // "created", "refused", "not declared"
    bool opened;
    bool operator==(const DialogRecord&) const = default;
};

struct ScriptRecord {
    std::string request; // "event 'eSpk'" or "get 'pRsp'" / "set 'pRsp'"
    ErrorCode result;
    std::string response;
    bool operator==(const ScriptRecord&) const = default;
};

class HostUI {
public:
    // No plug-in actions, dialogs or providers, every action enabled, the action manager present,
    // no records, no scripted buttons, the plug-in list answering. The menu bar is rebuilt when
    // installed.
    static void Reset();

    // Makes the host's menu bar the process's and handles the menu choices.
    static void InstallMenuBar();
    // The menus brought up to date, as the untitled system item does.
    static void UpdateMenus();

    // A plug-in's action at its menu path, run by the IActionComponent of `component` (the host
    // keeps a reference).
    static void DeclareAction(ActionID action, const std::string& menuPath, IPMUnknown* component,
        ActionState state = ActionState::enabled);
    // Any declared or host action; false when unknown.
    static bool SetActionState(ActionID action, ActionState state);
    static void SetActionManagerPresent(bool present);
    // Every action performed, oldest first.
    static std::vector<uint32> PerformedActions();

    // Strings of a loaded plug-in's bundle folder, for alert texts.
    static void AddStringsBundle(const std::string& bundlePath);
    // The next alert is answered with `button`.
    static void QueueAlertButton(int16 button);
    static std::vector<AlertRecord> Alerts();

    // A dialog a plug-in declares, made with these implementations on its boss.
    static void DeclareDialog(PluginID plugin, RsrcType kind, RsrcID number,
        const std::vector<std::pair<PMIID, ImplementationEntry>>& implementations);
    static void RefuseDialogs(bool refuse);
    static std::vector<DialogRecord> Dialogs();

    // The provider of these events and properties (the host keeps a reference).
    static void DeclareScriptProvider(IPMUnknown* provider, const std::vector<ScriptID>& events,
        const std::vector<ScriptID>& properties);
    // A script's event with its text parameters; the provider's result (kScriptEventNotSupported
    // when nobody provides it).
    static ErrorCode ScriptEvent(ScriptID event, const std::vector<std::pair<ScriptID, std::string>>& parameters);
    // A script reading (`get`) or setting a property; a get's response is recorded.
    static ErrorCode ScriptProperty(ScriptID property, bool get, const std::string& value = {});
    static std::vector<ScriptRecord> Scripts();

    // The plug-in list's file of `plugin`; `found` false makes it answer not found for every one.
    static void SetPlugInFile(PluginID plugin, const std::string& path);
    static void SetPlugInListFinds(bool found);
};

// Four-character code as text: 'eSpk'.
std::string FourCharText(uint32 code);

}

// The host interface's state and its reset.
#include "host_ui_state.h"

namespace standin::pagelayout {

void AddDialogManager(Boss& application);
void AddPlugInList(Boss& application);

// Made on first use with the host actions already added.
HostUIState& TheHostUI()
{
    static HostUIState ui = [] {
        HostUIState made;
        AddHostActions(made);
        return made;
    }();
    return ui;
}

void AddHostUIImplementations(Boss& application)
{
    AddActionManager(application);
    AddDialogManager(application);
    AddPlugInList(application);
}

// menuBarInstalled survives the reset; when it was set, the menu bar is built again from the fresh
// actions.
void HostUI::Reset()
{
    HostUIState& ui = TheHostUI();
    const bool installed = ui.menuBarInstalled;
    ui = HostUIState {};
    AddHostActions(ui);
    ui.menuBarInstalled = installed;
    SetActionManagerPresent(true);
    if (installed)
        BuildMenuBar();
}

}

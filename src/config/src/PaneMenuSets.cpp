// The pane's menu sets: every set folder of the defaults and of the user's settings made a row,
// put into the menu-set pop-up or into a list under the pane.

#include "config/orbimenuConfigPane.h"
#include "config/orbimenuMenuSetMac.h"

void orbimenuConfigPane::PopulateMenuSets(AddMenuSetFunctor&)
{
}

void orbimenuConfigPane::PopulateMenuSets(PPx::View* popup)
{
    mMenuSetPopup = popup;
}

void orbimenuConfigPane::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DBx::DataBrowser&,
    void*)
{
}

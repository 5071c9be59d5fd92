#include "config/SelectionState.h"

#include "databrowser/DBxItem.h"
#include "standin/toolkit.h"

#include <vector>

void UpdateSelectionState(DBx::DataBrowser& browser)
{
    ControlRef control = browser.GetControl();
    DBx::DataBrowser::Item* row = nullptr;
    if (browser.NumItems(kDataBrowserItemIsSelected, nullptr, false) == 1) {
        std::vector<DataBrowserItemID> items;
        GetDataBrowserItems(control, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &items);
        if (items.size() == 1)
            row = DBx::DataBrowser::RowOf(items.front());
    }
    SetControlVisibility(control, false, false);
    SetControlProperty(control, kSelectedRowCreator, kSelectedRowTag, sizeof row, &row);
    SetControlVisibility(control, true, false);
    if (row)
        row->HandleNotification(browser, DBx::kItemNotificationOpen, nullptr);
    SendControlMessage(control, kSelectionChangedMessage, row);
}

DBx::DataBrowser::Item* SelectedRowOf(ControlRef control)
{
    DBx::DataBrowser::Item* row = nullptr;
    GetControlProperty(control, kSelectedRowCreator, kSelectedRowTag, sizeof row, nullptr, &row);
    return row;
}

/*
 * Tracks the single selected top-level row of a data browser. SelectedTopLevelRows gathers the
 * selected items that map to row objects, and SingleSelectedRow keeps one only when exactly one is
 * selected. UpdateSelectionState stores that row, or null, as a control property, opens it, and
 * sends the selection-changed message with it. SelectedRowOf reads back what the last update
 * stored.
 */
#include "config/SelectionState.h"

#include "databrowser/DBxItem.h"
#include "standin/toolkit.h"

#include <vector>

std::vector<DBx::DataBrowser::Item*> SelectedTopLevelRows(DBx::DataBrowser& browser)
{
    std::vector<DBx::DataBrowser::Item*> rows;
    // Counting first adds the rows still waiting in the wrapper's batch.
    if (browser.NumItems(kDataBrowserItemIsSelected, nullptr, false) == 0)
        return rows;
    std::vector<DataBrowserItemID> items;
    GetDataBrowserItems(browser.GetControl(), kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &items);
    for (DataBrowserItemID item : items)
        if (DBx::DataBrowser::Item* row = DBx::DataBrowser::RowOf(item))
            rows.push_back(row);
    return rows;
}

DBx::DataBrowser::Item* SingleSelectedRow(DBx::DataBrowser& browser)
{
    const auto rows = SelectedTopLevelRows(browser);
    // Two or more selected rows give null, the same as none.
    return rows.size() == 1 ? rows.front() : nullptr;
}

void UpdateSelectionState(DBx::DataBrowser& browser)
{
    ControlRef control = browser.GetControl();
    DBx::DataBrowser::Item* row = SingleSelectedRow(browser);
    SetControlVisibility(control, false, false);
    SetControlProperty(control, kSelectedRowCreator, kSelectedRowTag, sizeof row, &row);
    SetControlVisibility(control, true, false);
    // The open notification goes only to a single selected row. The selection-changed message is
    // sent either way, carrying null when there is no single row.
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

#pragma once
// What the configuration pane does when one of its lists changes its selection; the pane will own
// it. The selected row goes with the list control: a 64-bit address does not fit the control's
// 32-bit value, so it is the control property below.

#include "databrowser/DBxDataBrowser.h"

#include <vector>

inline constexpr OSType kSelectedRowCreator = 'Trlv';
inline constexpr OSType kSelectedRowTag = 'sRow';
// The control message that tells the pane of the list's new single selection (parameter: the row or null).
inline constexpr SInt16 kSelectionChangedMessage = -1;

// The list's selected rows directly under its target.
std::vector<DBx::DataBrowser::Item*> SelectedTopLevelRows(DBx::DataBrowser& browser);
// The only one of them, or null for none or several.
DBx::DataBrowser::Item* SingleSelectedRow(DBx::DataBrowser& browser);
// The one selected top-level row, or null: kept with the control, sent 'open', announced.
void UpdateSelectionState(DBx::DataBrowser& browser);
// What UpdateSelectionState last kept for the control.
DBx::DataBrowser::Item* SelectedRowOf(ControlRef control);

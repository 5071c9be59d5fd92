#include "databrowser/DBxItem.h"

namespace DBx::detail {

void RefreshCell(const DataBrowser& browser, PropertyAccessor& row, DataBrowserPropertyID property)
{
    auto* item = dynamic_cast<DataBrowser::Item*>(&row);
    if (!item)
        return;
    DataBrowser::Item* rows[] = { item };
    // The accessors see the list as const; refreshing a cell changes none of its rows.
    const_cast<DataBrowser&>(browser).UpdateItems(1, rows, nullptr, property);
}

}

/*
 * Supplies data-browser behaviour shared by Mac item rows. This covers the name column's text and
 * icon, sorting that puts user rows after the others, and a drag flavor carrying the row's own
 * address. It also handles the open, clear, save and double-click notifications. The user variant
 * marks itself dirty, edits the clicked column on a double-click, and reports through the save
 * notification whether anything was written.
 */
#include "config/orbimenuItemMac.h"

#include "standin/ppx.h"
#include "standin/toolkit.h"

#include <cstdint>

void orbimenuItemMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserTargetChanged>, DataBrowser& browser, void*)
{
    // A new target scrolls the list back to its top-left corner.
    SetDataBrowserScrollPosition(browser.GetControl(), 0, 0);
}

int orbimenuItemMac::CompareWith(const orbimenuItemMac* other) const
{
    // Kind is 1 for a user item and 0 for anything else, null included, so the result is -1, 0 or
    // 1. For example, a built-in row against a user row gives 0 - 1 = -1, so user rows sort after
    // built-in ones.
    auto kind = [](const orbimenuItemMac* row) { return row && dynamic_cast<const orbimenuUserItemMac*>(row) ? 1 : 0; };
    return kind(this) - kind(other);
}

SInt16 orbimenuItemMac::CompareWith(NameTag, const NameText& other, const DataBrowser& browser, CFStringRef* unused) const
{
    // Only rows of the same kind fall through to comparing the name text.
    if (const int order = CompareWith(dynamic_cast<const orbimenuItemMac*>(&other)))
        return SInt16(order);
    return DBx::TextPropertyAccessor<kIconAndNameColumn, true>::CompareWith(NameTag(), other, browser, unused);
}

IconRef orbimenuItemMac::CopyIcon(NameTag, const DataBrowser&) const
{
    // The icon gets an extra acquire because the caller of this Copy accessor releases what it
    // receives.
    IconRef icon = Icon();
    if (icon)
        AcquireIconRef(icon);
    return icon;
}

CFStringRef orbimenuItemMac::CopyText(NameTag, const DataBrowser&) const
{
    const PPx::CFString name = Name();
    CFStringRef text = name.UseRef();
    // Retained so the caller owns a reference that outlives name.
    CFRetain(text);
    return text;
}

bool orbimenuItemMac::AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const
{
    (void)DataBrowser::Item::AddDragFlavors(browser, drag, ioItem);
    const orbimenuItemMac* self = this;
    // The flavor carries this row's pointer value and is sender-only, so only this process reads
    // it back as a row.
    AddDragItemFlavor(drag, *ioItem, kRowFlavor, &self, sizeof self, flavorSenderOnly);
    return true;
}

void orbimenuItemMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationOpen>, DataBrowser&, void*)
{
    Load();
}

void orbimenuItemMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationClear>, DataBrowser& browser, void*)
{
    // Clears the item's content, then removes just this row from the browser, with no container
    // given.
    Clear();
    DataBrowser::Item* row = this;
    browser.RemoveItems(1, &row, nullptr, kDataBrowserItemNoProperty);
}

void orbimenuItemMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser&, void*) {}

void orbimenuItemMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationSave>, DataBrowser&, void*) {}

// Edits the column under the current event's mouse location; only its x coordinate picks the
// column. Any column is accepted when wanted is no property, otherwise only wanted. There is no
// edit without a current event, without a location, or outside every column.
void orbimenuItemMac::EditIfClicked(DataBrowser& browser, DataBrowserPropertyID wanted)
{
    EventRef event = GetCurrentEvent();
    HIPoint where {};
    if (!event
        || GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where)
            != noErr)
        return;
    HIViewConvertPoint(&where, nullptr, browser.GetControl());
    const DataBrowserPropertyID hit = browser.ColumnHitBy(SInt16(where.x));
    if (hit == kDataBrowserItemNoProperty)
        return;
    if (wanted == kDataBrowserItemNoProperty || hit == wanted)
        browser.Edit(this, hit);
}

void orbimenuUserItemMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationDirty>, DataBrowser&, void*)
{
    orbimenuUserItem::MarkDirty();
}

void orbimenuUserItemMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void*)
{
    EditIfClicked(browser, kDataBrowserItemNoProperty);
}

void orbimenuUserItemMac::HandleNotification(DBx::ItemNotificationType<DBx::kItemNotificationSave>, DataBrowser&, void* data)
{
    // The save always runs. The caller's flag only ever goes from 0 to 1, so across several rows
    // it records whether any of them saved. A null pointer drops the result.
    const bool saved = SaveChanges();
    if (auto* flag = static_cast<std::int32_t*>(data))
        *flag = (*flag != 0 || saved) ? 1 : 0;
}

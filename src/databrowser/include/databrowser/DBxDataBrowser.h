#pragma once
// The handle through which the program drives one data-browser list control. Rows are objects
// (DataBrowser::Item); a row's item ID is the address of its Item part, and 0 stands for the
// control's target. Rows added without a sort order wait in one pending batch that the next pass
// of the main event loop adds in one call; every operation that reads or changes rows adds it first.

#include "standin/toolkit/databrowser.h"

#include <memory>

namespace DBx {

// The size of a check-box column's box: the theme's regular check box.
enum CheckboxButtonSize : UInt32 { kRegularCheckbox = 1 };

class DataBrowser {
public:
    class Item;
    class Container;
    class EditableItem;
    template <DataBrowserPropertyID ID, CheckboxButtonSize Size>
    class CheckboxItem;
    template <DataBrowserPropertyID ID, CheckboxButtonSize Size>
    class NestedCheckboxItem;
    template <DataBrowserPropertyID ID, CheckboxButtonSize Size>
    class CheckboxContainer;
    class Callbacks;
    class RowStripeCallbacks;

    // Makes a new control in the parent's window.
    DataBrowser(ControlRef parent, const Rect& bounds, DataBrowserViewStyle style, bool visible, bool enabled);
    // Adopts an existing control, such as one from a nib.
    explicit DataBrowser(ControlRef control);
    // No control: what NullDB is.
    DataBrowser();
    ~DataBrowser();
    DataBrowser(const DataBrowser&) = delete;
    DataBrowser& operator=(const DataBrowser&) = delete;

    void Initialize();
    static ControlRef Create(ControlRef parent, const Rect& bounds, DataBrowserViewStyle style, bool visible,
        bool enabled);
    // The wrapper of a system data browser control, or null.
    static DataBrowser* Instance(ControlRef control);
    // Stands for no browser at all.
    static DataBrowser& NullDB();

    ControlRef GetControl() const { return mControl; }

    DataBrowserItemID Target() const;
    DataBrowserTableViewRowIndex IndexOf(const Item* row) const;
    UInt16 RowHeight() const;
    OSStatus RowHeight(UInt16 height);
    DataBrowserPropertyID SortProperty() const;
    OSStatus SortProperty(DataBrowserPropertyID property);
    DataBrowserPropertyID ColumnID(DataBrowserTableViewColumnIndex index) const;
    UInt16 ColumnWidth(DataBrowserPropertyID property) const;
    UInt32 NumColumns() const;
    // A count of 0 with no rows refreshes every child of the container.
    OSStatus UpdateItems(ItemCount count, Item* const* rows, const Item* container, DataBrowserPropertyID property);
    OSStatus AddListViewColumn(DataBrowserListViewColumnDesc& column, DataBrowserTableViewColumnIndex position);
    OSStatus AddListViewColumn(CFStringRef title, const ControlFontStyleRec& font, UInt16 minWidth, UInt16 maxWidth,
        UInt16 width, SInt16 justification, const DataBrowserPropertyDesc& property,
        DataBrowserTableViewColumnIndex position);
    bool IncludesFrameAndFocus() const;
    OSStatus IncludesFrameAndFocus(bool include);
    bool AutoHideHorizontalScrollBar() const { return mFlags & kAutoHideHorizontal; }
    void AutoHideHorizontalScrollBar(bool hide);
    bool AutoHideVerticalScrollBar() const { return mFlags & kAutoHideVertical; }
    void AutoHideVerticalScrollBar(bool hide);
    bool AlternateRowStripes() const;
    void AlternateRowStripes(bool on);
    // The property ID of the column under a horizontal position; 0 beyond the last column.
    DataBrowserPropertyID ColumnHitBy(SInt16 x) const;
    void HandleNotification(DataBrowserItemNotification message, void* data);

    OSStatus AddItems(ItemCount count, Item* const* rows, const Item* container, DataBrowserPropertyID preSortProperty);
    OSStatus RemoveItems(ItemCount count, Item* const* rows, const Item* container, DataBrowserPropertyID preSortProperty);
    OSStatus Select(ItemCount count, Item* const* rows, DataBrowserSetOption mode);
    OSStatus Select(Item* row, DataBrowserSetOption mode);
    ItemCount NumItems(DataBrowserItemState state, const Item* container, bool recurse);
    // The row at a list-view row index, or null.
    Item* operator[](DataBrowserTableViewRowIndex index);
    OSStatus ForEachItem(const Item* container, bool recurse, DataBrowserItemState state, DataBrowserItemProcPtr proc,
        void* data);
    // Delivers a row notification (the control's number or a program code) to every row in the state.
    OSStatus NotifyItems(DataBrowserItemState state, DataBrowserItemNotification message, void* data,
        const Item* container, bool recurse);
    OSStatus Target(Item* row);
    OSStatus Sort(const Item* container, bool sortChildren);
    // Starts in-place editing of a cell; a null row ends it.
    OSStatus Edit(Item* row, DataBrowserPropertyID property);
    // Now, or on the next pass of the main event loop (after the rows queued meanwhile are added).
    void Open(const Item* container, bool now);
    void Close(const Item* container, bool now);

    static DataBrowserItemID IDOf(const Item* row);
    static Item* RowOf(DataBrowserItemID id);

private:
    class AddItemsTimer;
    enum : UInt32 { kAutoHideHorizontal = 0x2, kAutoHideVertical = 0x4 };

    void ShowHorizontalScrollBarIfNeeded();
    void Flush() { AddItems(0, nullptr, nullptr, kDataBrowserItemsPreSorted); }

    UInt32 mFlags = 0;
    ControlRef mControl = nullptr;
    std::unique_ptr<Callbacks> mCallbacks;
};

}

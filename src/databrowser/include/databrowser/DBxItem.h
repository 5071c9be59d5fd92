#pragma once
// Row base classes. A row is an object of a class derived from DataBrowser::Item; the list knows
// it only by the address of its Item part. Columns are further bases (typed accessors), and a row
// receives notification N by deriving from SpecificItemNotificationHandler<N>. Item and the
// common parts are virtual bases, so a row combining several kinds holds one of each.

#include "databrowser/DBxDataBrowser.h"
#include "databrowser/DBxItemNotification.h"
#include "databrowser/DBxPropertyAccessors.h"

namespace DBx {

class DataBrowser::Item : public virtual RetainedObject,
                          public GenericPropertyAccessor<unsigned char, kDataBrowserItemNoProperty>,
                          public SpecificItemNotificationHandler<0> {
public:
    ~Item() override = default;

    // Asks every item of the drag, even after one said yes; true when any did.
    bool ReceiveDragItem(DataBrowser& browser, DragRef drag) override;
    bool AcceptDragItem(DataBrowser& browser, DragRef drag) const override;
    unsigned char GetProperty(PropertyIDType<kDataBrowserItemNoProperty>, const DataBrowser&, unsigned char*) const override
    {
        return 0;
    }
    // Whether the row put flavours on the drag item (the default reads item 0's reference, adds nothing).
    virtual bool AddDragFlavors(DataBrowser& browser, DragRef drag, DragItemRef* ioItem) const;
    virtual bool AcceptDragItem(DataBrowser& browser, DragRef drag, DragItemRef item) const;
    virtual bool ReceiveDragItem(DataBrowser& browser, DragRef drag, DragItemRef item);
    virtual void PostProcessDrag(DataBrowser& browser, DragRef drag, DragItemRef item, OSStatus trackDragResult);
    void HandleNotification(ItemNotificationType<0>, DataBrowser&, void*) override {}

    // Dispatch through the property table.
    OSStatus GetData(const DataBrowser& browser, DataBrowserPropertyID property, DataBrowserItemDataRef data);
    OSStatus SetData(const DataBrowser& browser, DataBrowserPropertyID property, DataBrowserItemDataRef data);
    void Draw(DataBrowser& browser, DataBrowserPropertyID property, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const;
    DataBrowserTrackingResult Track(DataBrowser& browser, DataBrowserPropertyID property, const CGRect& cell,
        const CGPoint& start, UInt16 modifiers);
    bool HitTest(DataBrowser& browser, DataBrowserPropertyID property, const CGRect& cell, const CGRect& mouse);
    bool IsLessThan(const DataBrowser& browser, const Item& other, DataBrowserPropertyID sortProperty) const;
    void GetHelpContent(DataBrowser& browser, DataBrowserPropertyID property, HMContentRequest request,
        HMContentProvidedType* outProvided, HMHelpContentRec* content);
    void GetDragRgn(DataBrowser& browser, DataBrowserPropertyID property, const CGRect& cell, RgnHandle region);
    DataBrowserDragFlags AcceptDrag(DataBrowser& browser, DataBrowserPropertyID property, const CGRect& cell, DragRef drag);
    bool ReceiveDrag(DataBrowser& browser, DataBrowserPropertyID property, DataBrowserDragFlags flags, DragRef drag);

    // Delivers one notification to this row through the notification table.
    void HandleNotification(DataBrowser& browser, DataBrowserItemNotification message, void* data);
    // The edit-text callback does not call it.
    bool Edit(DataBrowser&, DataBrowserPropertyID, CFStringRef, Rect*, bool*) { return false; }

    using GenericPropertyAccessor<unsigned char, kDataBrowserItemNoProperty>::Draw;
    using GenericPropertyAccessor<unsigned char, kDataBrowserItemNoProperty>::Track;
    using GenericPropertyAccessor<unsigned char, kDataBrowserItemNoProperty>::HitTest;
    using GenericPropertyAccessor<unsigned char, kDataBrowserItemNoProperty>::AcceptDrag;
};

// A row with children; it fills itself when it opens, normally by adding them with AddItems.
class DataBrowser::Container : public virtual Item,
                               public SpecificItemNotificationHandler<kDataBrowserContainerOpened>,
                               public GenericPropertyAccessor<unsigned char, kDataBrowserItemIsContainerProperty> {
public:
    ~Container() override = default;
    void HandleNotification(ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser, void* data) override = 0;
    virtual bool IsContainer() const { return true; }
    unsigned char GetProperty(PropertyIDType<kDataBrowserItemIsContainerProperty>, const DataBrowser&,
        unsigned char*) const override
    {
        return IsContainer();
    }
    using Item::GetProperty;
    using Item::HandleNotification;
    using Item::Draw;
    using Item::Track;
    using Item::HitTest;
    using Item::AcceptDrag;
};

// A row whose text may be edited in place; rows decide per row by overriding IsEditable.
class DataBrowser::EditableItem : public virtual Item,
                                  public GenericPropertyAccessor<unsigned char, kDataBrowserItemIsEditableProperty> {
public:
    ~EditableItem() override = default;
    unsigned char GetProperty(PropertyIDType<kDataBrowserItemIsEditableProperty>, const DataBrowser&,
        unsigned char*) const override
    {
        return IsEditable();
    }
    virtual bool IsEditable() const { return true; }
    using Item::GetProperty;
    using Item::Draw;
    using Item::Track;
    using Item::HitTest;
    using Item::AcceptDrag;
};

}

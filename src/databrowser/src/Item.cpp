/*
 * Gives rows their default behaviour. Most per-property operations look up the property's
 * registered PropertyAccessMethods and call the matching procedure, with the row passed as a
 * PropertyAccessor. Notifications go through a table keyed by message, with the row passed as an
 * ItemNotificationHandler. Whole-drag accept and receive calls fan out to per-drag-item virtuals,
 * which say no by default.
 */
#include "databrowser/DBxItem.h"

namespace DBx {

namespace {

// Upcasts to the base type the property procedures take; the two overloads keep const methods
// passing const pointers.
PropertyAccessor* Part(DataBrowser::Item* row) { return row; }
const PropertyAccessor* Part(const DataBrowser::Item* row) { return row; }

// Asks the row about every item of the drag; every item is asked even after one said yes.
template <typename Ask>
bool AskEveryDragItem(DragRef drag, Ask ask)
{
    UInt16 count = 0;
    CountDragItems(drag, &count);
    // Stays false for a drag with no items.
    bool any = false;
    // Drag items are numbered from 1; the index != 0 test stops the loop if the index wraps past
    // 65535.
    for (UInt16 index = 1; index <= count && index != 0; ++index) {
        DragItemRef item = 0;
        GetDragItemReferenceNumber(drag, index, &item);
        if (ask(item))
            any = true;
    }
    return any;
}

}

bool DataBrowser::Item::ReceiveDragItem(DataBrowser& browser, DragRef drag)
{
    return AskEveryDragItem(drag, [&](DragItemRef item) { return ReceiveDragItem(browser, drag, item); });
}

bool DataBrowser::Item::AcceptDragItem(DataBrowser& browser, DragRef drag) const
{
    return AskEveryDragItem(drag, [&](DragItemRef item) { return AcceptDragItem(browser, drag, item); });
}

bool DataBrowser::Item::AddDragFlavors(DataBrowser&, DragRef drag, DragItemRef* ioItem) const
{
    // Writes the reference reported for index 0 into ioItem and returns false, meaning no flavors
    // were added.
    GetDragItemReferenceNumber(drag, 0, ioItem);
    return false;
}

bool DataBrowser::Item::AcceptDragItem(DataBrowser&, DragRef, DragItemRef) const { return false; }

bool DataBrowser::Item::ReceiveDragItem(DataBrowser&, DragRef, DragItemRef) { return false; }

void DataBrowser::Item::PostProcessDrag(DataBrowser&, DragRef, DragItemRef, OSStatus) {}

OSStatus DataBrowser::Item::GetData(const DataBrowser& browser, DataBrowserPropertyID property, DataBrowserItemDataRef data)
{
    // PropertyMethods indexes its table with operator[], so a property that was never registered
    // gets a default record added on first use.
    return PropertyMethods(property).get(Part(this), browser, data);
}

OSStatus DataBrowser::Item::SetData(const DataBrowser& browser, DataBrowserPropertyID property, DataBrowserItemDataRef data)
{
    return PropertyMethods(property).set(Part(this), browser, data);
}

void DataBrowser::Item::Draw(DataBrowser& browser, DataBrowserPropertyID property, DataBrowserItemState state,
    const CGRect& cell, CGContextRef context) const
{
    PropertyMethods(property).rendering(Part(this), browser, state, cell, context);
}

DataBrowserTrackingResult DataBrowser::Item::Track(DataBrowser& browser, DataBrowserPropertyID property,
    const CGRect& cell, const CGPoint& start, UInt16 modifiers)
{
    return PropertyMethods(property).tracking(Part(this), browser, cell, start, modifiers);
}

bool DataBrowser::Item::HitTest(DataBrowser& browser, DataBrowserPropertyID property, const CGRect& cell,
    const CGRect& mouse)
{
    return PropertyMethods(property).hitTest(Part(this), browser, cell, mouse);
}

bool DataBrowser::Item::IsLessThan(const DataBrowser& browser, const Item& other, DataBrowserPropertyID sortProperty) const
{
    // The compare procedure returns a negative, zero or positive value; only a negative one counts
    // as less, so equal rows are never less than each other.
    return PropertyMethods(sortProperty).compare(Part(this), Part(&other), browser, sortProperty) < 0;
}

void DataBrowser::Item::GetHelpContent(DataBrowser& browser, DataBrowserPropertyID property, HMContentRequest request,
    HMContentProvidedType* outProvided, HMHelpContentRec* content)
{
    PropertyMethods(property).helpContent(Part(this), browser, request, outProvided, content);
}

void DataBrowser::Item::GetDragRgn(DataBrowser& browser, DataBrowserPropertyID property, const CGRect& cell,
    RgnHandle region)
{
    PropertyMethods(property).dragRgn(Part(this), browser, cell, region);
}

DataBrowserDragFlags DataBrowser::Item::AcceptDrag(DataBrowser& browser, DataBrowserPropertyID property,
    const CGRect& cell, DragRef drag)
{
    return PropertyMethods(property).acceptDrag(Part(this), browser, cell, drag);
}

bool DataBrowser::Item::ReceiveDrag(DataBrowser& browser, DataBrowserPropertyID property, DataBrowserDragFlags flags,
    DragRef drag)
{
    return PropertyMethods(property).receiveDrag(Part(this), browser, flags, drag);
}

void DataBrowser::Item::HandleNotification(DataBrowser& browser, DataBrowserItemNotification message, void* data)
{
    // operator[] also adds a default dispatcher for a message that was never registered.
    const ItemNotificationDispatcher dispatcher = notificationTable()[message];
    dispatcher.proc(static_cast<ItemNotificationHandler*>(this), browser, data);
}

}

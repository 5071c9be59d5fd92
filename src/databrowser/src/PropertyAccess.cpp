/*
 * Keeps one PropertyAccessMethods record per property ID and defines the base procedures for each
 * slot. Register builds a record from the procedures it is given and stores it, replacing any
 * earlier record for that property. The base procedures refuse data access, hit nothing, order
 * rows by address, and pass whole drags on to the row's per-item virtuals.
 */
#include "databrowser/DBxPropertyAccess.h"

#include <cstdint>

namespace DBx {

std::map<DataBrowserPropertyID, PropertyAccessMethods>& propertyTable()
{
    // Function-local static, built on first use.
    static std::map<DataBrowserPropertyID, PropertyAccessMethods> table;
    return table;
}

// operator[] inserts a default-constructed record for an unknown property and returns a reference
// to it.
const PropertyAccessMethods& PropertyMethods(DataBrowserPropertyID property) { return propertyTable()[property]; }

SInt16 AddressOrder(const PropertyAccessor* first, const PropertyAccessor* second)
{
    // Orders rows by address: with first at 4112 and second at 4096 the difference is 16, shifted
    // to 4, so first sorts after second.
    const auto difference = reinterpret_cast<std::intptr_t>(first) - reinterpret_cast<std::intptr_t>(second);
    return SInt16(difference >> 2);
}

void PropertyAccessMethods::Register(DataBrowserPropertyID property, GetSetProc get, GetSetProc set,
    CompareProc compare, RenderingProc rendering, TrackingProc tracking, HitTestProc hitTest,
    HelpContentProc helpContent, DragRgnProc dragRgn, AcceptDragProc acceptDrag, ReceiveDragProc receiveDrag)
{
    // Starts from a default record; each null argument keeps that slot's default.
    PropertyAccessMethods methods;
    if (get)
        methods.get = get;
    if (set)
        methods.set = set;
    if (rendering)
        methods.rendering = rendering;
    if (tracking)
        methods.tracking = tracking;
    if (hitTest)
        methods.hitTest = hitTest;
    if (compare)
        methods.compare = compare;
    if (helpContent)
        methods.helpContent = helpContent;
    if (dragRgn)
        methods.dragRgn = dragRgn;
    if (acceptDrag)
        methods.acceptDrag = acceptDrag;
    if (receiveDrag)
        methods.receiveDrag = receiveDrag;
    RegisterDataBrowserItemAccessors(property, methods);
}

OSStatus PropertyAccessMethods::BaseAccessMethod(PropertyAccessor*, const DataBrowser&, DataBrowserItemDataRef)
{
    // The default get and set report the property as unsupported.
    return errDataBrowserPropertyNotSupported;
}

void PropertyAccessMethods::BaseRenderingMethod(const PropertyAccessor*, const DataBrowser&, DataBrowserItemState,
    const CGRect&, CGContextRef)
{
}

DataBrowserTrackingResult PropertyAccessMethods::BaseTrackingMethod(PropertyAccessor*, const DataBrowser&, const CGRect&,
    const CGPoint&, UInt16)
{
    return kDataBrowserNothingHit;
}

Boolean PropertyAccessMethods::BaseHitTestMethod(PropertyAccessor*, const DataBrowser&, const CGRect&, const CGRect&)
{
    return false;
}

SInt16 PropertyAccessMethods::BaseCompareMethod(const PropertyAccessor* first, const PropertyAccessor* second,
    const DataBrowser&, DataBrowserPropertyID)
{
    return AddressOrder(first, second);
}

void PropertyAccessMethods::BaseHelpContentMethod(PropertyAccessor*, const DataBrowser&, HMContentRequest,
    HMContentProvidedType*, HMHelpContentRec*)
{
}

void PropertyAccessMethods::BaseDragRgnMethod(PropertyAccessor*, const DataBrowser&, const CGRect&, RgnHandle) {}

DataBrowserDragFlags PropertyAccessMethods::BaseAcceptDragMethod(PropertyAccessor* row, DataBrowser& browser,
    const CGRect&, DragRef drag)
{
    // Returns 1 when the row accepts at least one drag item, and 0 otherwise or for a null row.
    return row && row->AcceptDragItem(browser, drag) ? 1 : 0;
}

Boolean PropertyAccessMethods::BaseRecieveDragMethod(PropertyAccessor* row, DataBrowser& browser, DataBrowserDragFlags,
    DragRef drag)
{
    return row && row->ReceiveDragItem(browser, drag);
}

}

void RegisterDataBrowserItemAccessors(DataBrowserPropertyID property, const DBx::PropertyAccessMethods& methods)
{
    DBx::propertyTable()[property] = methods;
}

#pragma once
// The property-access registry: one process-wide record of ten procedures per property ID, filled
// by the column accessors' constructors and consulted by a row's dispatch operations.

#include "standin/toolkit/databrowser.h"

#include <map>

namespace DBx {

class DataBrowser;

// The common virtual base of a row's accessors: one per row, whose address the list hands to the
// registered procedures. The row supplies both drag operations.
class PropertyAccessor {
public:
    virtual ~PropertyAccessor() = default;
    virtual bool ReceiveDragItem(DataBrowser& browser, DragRef drag) = 0;
    virtual bool AcceptDragItem(DataBrowser& browser, DragRef drag) const = 0;
};

// Makes the accessors of one property ID one distinct base, so a row can carry several columns.
template <DataBrowserPropertyID ID>
class SpecificPropertyAccessor : public virtual PropertyAccessor {};

// Picks the overload of one column in a row with several.
template <DataBrowserPropertyID ID>
struct PropertyIDType {};

struct PropertyAccessMethods {
    using GetSetProc = OSStatus (*)(PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemDataRef itemData);
    using RenderingProc = void (*)(const PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemState state,
        const CGRect& cell, CGContextRef context);
    using TrackingProc = DataBrowserTrackingResult (*)(PropertyAccessor* row, const DataBrowser& browser,
        const CGRect& cell, const CGPoint& start, UInt16 modifiers);
    using HitTestProc = Boolean (*)(PropertyAccessor* row, const DataBrowser& browser, const CGRect& cell,
        const CGRect& mouse);
    using CompareProc = SInt16 (*)(const PropertyAccessor* first, const PropertyAccessor* second,
        const DataBrowser& browser, DataBrowserPropertyID sortProperty);
    using HelpContentProc = void (*)(PropertyAccessor* row, const DataBrowser& browser, HMContentRequest request,
        HMContentProvidedType* outProvided, HMHelpContentRec* content);
    using DragRgnProc = void (*)(PropertyAccessor* row, const DataBrowser& browser, const CGRect& cell, RgnHandle region);
    using AcceptDragProc = DataBrowserDragFlags (*)(PropertyAccessor* row, DataBrowser& browser, const CGRect& cell,
        DragRef drag);
    using ReceiveDragProc = Boolean (*)(PropertyAccessor* row, DataBrowser& browser, DataBrowserDragFlags flags,
        DragRef drag);

    GetSetProc get = BaseAccessMethod;
    GetSetProc set = BaseAccessMethod;
    RenderingProc rendering = BaseRenderingMethod;
    TrackingProc tracking = BaseTrackingMethod;
    HitTestProc hitTest = BaseHitTestMethod;
    CompareProc compare = BaseCompareMethod;
    HelpContentProc helpContent = BaseHelpContentMethod;
    DragRgnProc dragRgn = BaseDragRgnMethod;
    AcceptDragProc acceptDrag = BaseAcceptDragMethod;
    ReceiveDragProc receiveDrag = BaseRecieveDragMethod;

    // Note the argument order, which is not the record's; a null argument takes the default.
    static void Register(DataBrowserPropertyID property, GetSetProc get, GetSetProc set, CompareProc compare,
        RenderingProc rendering, TrackingProc tracking, HitTestProc hitTest, HelpContentProc helpContent,
        DragRgnProc dragRgn, AcceptDragProc acceptDrag, ReceiveDragProc receiveDrag);

    static OSStatus BaseAccessMethod(PropertyAccessor*, const DataBrowser&, DataBrowserItemDataRef);
    static void BaseRenderingMethod(const PropertyAccessor*, const DataBrowser&, DataBrowserItemState, const CGRect&,
        CGContextRef);
    static DataBrowserTrackingResult BaseTrackingMethod(PropertyAccessor*, const DataBrowser&, const CGRect&,
        const CGPoint&, UInt16);
    static Boolean BaseHitTestMethod(PropertyAccessor*, const DataBrowser&, const CGRect&, const CGRect&);
    // An arbitrary but stable order: the parts' address difference, shifted right by 2, as 16 bits.
    static SInt16 BaseCompareMethod(const PropertyAccessor* first, const PropertyAccessor* second, const DataBrowser&,
        DataBrowserPropertyID);
    static void BaseHelpContentMethod(PropertyAccessor*, const DataBrowser&, HMContentRequest, HMContentProvidedType*,
        HMHelpContentRec*);
    static void BaseDragRgnMethod(PropertyAccessor*, const DataBrowser&, const CGRect&, RgnHandle);
    static DataBrowserDragFlags BaseAcceptDragMethod(PropertyAccessor* row, DataBrowser& browser, const CGRect&,
        DragRef drag);
    static Boolean BaseRecieveDragMethod(PropertyAccessor* row, DataBrowser& browser, DataBrowserDragFlags, DragRef drag);
};

// The table, built on first use so that rows built by other files' static initialisers register.
std::map<DataBrowserPropertyID, PropertyAccessMethods>& propertyTable();
// The entry of a property; one that nobody registered gets, and keeps, the defaults.
const PropertyAccessMethods& PropertyMethods(DataBrowserPropertyID property);

// The address order of two row parts, as the default comparison gives it.
SInt16 AddressOrder(const PropertyAccessor* first, const PropertyAccessor* second);

}

// Copies the record into the table entry of that ID, inserting or overwriting.
void RegisterDataBrowserItemAccessors(DataBrowserPropertyID property, const DBx::PropertyAccessMethods& methods);

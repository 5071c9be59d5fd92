#pragma once
// The registered procedures bound to one accessor type and property ID. Each finds its accessor
// in the row with a down-cast that tests the row's type and calls the accessor's virtual
// operation; a row without that accessor gets the slot's fallback.

#include "databrowser/DBxPropertyAccess.h"

#include <cstddef>
#include <type_traits>

namespace DBx {

// The down-cast of a row part to an accessor type, remembered per kind of row: a row part's
// virtual table pointer names the row's class (and the part's place in it), so the distance to
// the accessor part is the same for every row of that class. Sorting casts two rows per
// comparison, nearly always of one class.
template <class Accessor, class Part>
Accessor* AccessorOf(Part* row)
{
    if (!row)
        return nullptr;
    struct Known {
        const void* table = nullptr;
        std::ptrdiff_t offset = 0;
        bool found = false;
    };
    static thread_local Known known;
    const void* table = *reinterpret_cast<const void* const*>(row);
    if (table != known.table) {
        Accessor* accessor = dynamic_cast<Accessor*>(row);
        known = { table, accessor ? reinterpret_cast<const char*>(accessor) - reinterpret_cast<const char*>(row) : 0,
            accessor != nullptr };
        return accessor;
    }
    if (!known.found)
        return nullptr;
    using Byte = std::conditional_t<std::is_const_v<Part>, const char, char>;
    return reinterpret_cast<Accessor*>(reinterpret_cast<Byte*>(row) + known.offset);
}

template <class Accessor, DataBrowserPropertyID ID>
void BaseRenderingMethod(const PropertyAccessor* row, const DataBrowser& browser, DataBrowserItemState state,
    const CGRect& cell, CGContextRef context)
{
    if (auto* accessor = dynamic_cast<const Accessor*>(row))
        accessor->Draw(PropertyIDType<ID>(), browser, state, cell, context);
}

template <class Accessor, DataBrowserPropertyID ID>
DataBrowserTrackingResult BaseTrackingMethod(PropertyAccessor* row, const DataBrowser& browser, const CGRect& cell,
    const CGPoint& start, UInt16 modifiers)
{
    auto* accessor = dynamic_cast<Accessor*>(row);
    return accessor ? accessor->Track(PropertyIDType<ID>(), browser, cell, start, modifiers)
                    : DataBrowserTrackingResult(kDataBrowserNothingHit);
}

template <class Accessor, DataBrowserPropertyID ID>
Boolean BaseHitTestMethod(PropertyAccessor* row, const DataBrowser& browser, const CGRect& cell, const CGRect& mouse)
{
    auto* accessor = dynamic_cast<Accessor*>(row);
    return accessor && accessor->HitTest(PropertyIDType<ID>(), browser, cell, mouse);
}

// Another column than the instance's compares equal.
template <class Accessor, DataBrowserPropertyID ID>
SInt16 BaseCompareMethod(const PropertyAccessor* first, const PropertyAccessor* second, const DataBrowser& browser,
    DataBrowserPropertyID sortProperty)
{
    if (sortProperty != ID)
        return 0;
    auto* a = AccessorOf<const Accessor>(first);
    auto* b = AccessorOf<const Accessor>(second);
    if (!a || !b)
        return AddressOrder(first, second);
    return a->CompareWith(PropertyIDType<ID>(), *b, browser, nullptr);
}

template <class Accessor, DataBrowserPropertyID ID>
void BaseHelpContentMethod(PropertyAccessor* row, const DataBrowser& browser, HMContentRequest request,
    HMContentProvidedType* outProvided, HMHelpContentRec* content)
{
    if (auto* accessor = dynamic_cast<Accessor*>(row))
        accessor->HelpContent(PropertyIDType<ID>(), browser, request, outProvided, content);
}

template <class Accessor, DataBrowserPropertyID ID>
void BaseDragRgnMethod(PropertyAccessor* row, const DataBrowser& browser, const CGRect& cell, RgnHandle region)
{
    if (auto* accessor = dynamic_cast<Accessor*>(row))
        accessor->DragRgn(PropertyIDType<ID>(), browser, cell, region);
}

template <class Accessor, DataBrowserPropertyID ID>
DataBrowserDragFlags BaseAcceptDragMethod(PropertyAccessor* row, DataBrowser& browser, const CGRect& cell, DragRef drag)
{
    if (auto* accessor = dynamic_cast<Accessor*>(row))
        return accessor->AcceptDrag(PropertyIDType<ID>(), browser, cell, drag);
    return PropertyAccessMethods::BaseAcceptDragMethod(row, browser, cell, drag);
}

template <class Accessor, DataBrowserPropertyID ID>
Boolean BaseRecieveDragMethod(PropertyAccessor* row, DataBrowser& browser, DataBrowserDragFlags flags, DragRef drag)
{
    if (auto* accessor = dynamic_cast<Accessor*>(row))
        return accessor->RecieveDrag(PropertyIDType<ID>(), browser, flags, drag);
    return PropertyAccessMethods::BaseRecieveDragMethod(row, browser, flags, drag);
}

// Registers the ten procedures of one accessor type: its own get and set, the compare procedure
// of `Compared` and the other seven of `Accessor`.
template <class Accessor, class Compared, DataBrowserPropertyID ID>
void RegisterAccessor(PropertyAccessMethods::GetSetProc get, PropertyAccessMethods::GetSetProc set)
{
    PropertyAccessMethods::Register(ID, get, set, &BaseCompareMethod<Compared, ID>, &BaseRenderingMethod<Accessor, ID>,
        &BaseTrackingMethod<Accessor, ID>, &BaseHitTestMethod<Accessor, ID>, &BaseHelpContentMethod<Accessor, ID>,
        &BaseDragRgnMethod<Accessor, ID>, &BaseAcceptDragMethod<Accessor, ID>, &BaseRecieveDragMethod<Accessor, ID>);
}

}

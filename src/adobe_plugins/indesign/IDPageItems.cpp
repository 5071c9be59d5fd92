/*
 * Answers questions about a UIDList of page items. Each item is wrapped in an IDPageItemHelper
 * over the list's database, and AnyItem stops at the first item that passes its test. The
 * permission checks also ask the host's selection suites and facades what the current selection
 * allows. They combine those answers with a check that no listed item is anchored.
 */
#include "IDPageItems.h"

namespace trl {

namespace {

constexpr int32 kBoundsOption = 1;

IDPageItemHelper Helper(const UIDList& list, int32 index) { return IDPageItemHelper(list.GetDataBase(), list.At(index)); }

// Returns false for an empty list.
template <class Test>
bool AnyItem(const UIDList& list, Test test)
{
    for (int32 i = 0; i < list.Length(); ++i) {
        if (test(Helper(list, i)))
            return true;
    }
    return false;
}

}

bool IDPageItems::areInsideBounds(IDPageItemHelper::BoundsReference reference) const
{
    // True only when every item is inside with its reference's default allowance; an empty list is
    // true.
    return !AnyItem(_uidList, [reference](const IDPageItemHelper& item) { return !item.isInsideBounds(reference, -1); });
}

PMPoint IDPageItems::center() const
{
    Utils<IBoundsUtils> boundsUtils;
    if (!boundsUtils)
        return {};
    // The centre of the list's combined bounds. Without the bounds utilities the point is a
    // default-built one.
    const PMRect box = boundsUtils->GetBounds(_uidList, kBoundsOption);
    return { (box.left + box.right) / 2, (box.top + box.bottom) / 2 };
}

// A null layoutData is replaced by the front layout data, which `front` keeps alive until the call
// returns. Returns 1 when no layout data or reference point utilities are found, otherwise 0 after
// setting the centre.
int IDPageItems::setRefPointToCenter(ILayoutControlData* layoutData) const
{
    InterfacePtr<ILayoutControlData> front;
    if (!layoutData) {
        Utils<ILayoutUIUtils> layoutUtils;
        if (layoutUtils)
            front.reset(layoutUtils->QueryFrontLayoutData());
        layoutData = front.get();
    }
    Utils<IRefPointUIUtils> refPointUtils;
    if (!layoutData || !refPointUtils)
        return 1;
    refPointUtils->SetReferencePoint(layoutData, kCenter, center());
    return 0;
}

bool IDPageItems::containSplines() const
{
    // True when any item is a frame: text, graphic, group or spline.
    return AnyItem(_uidList, [](const IDPageItemHelper& item) { return item.isFrame(); });
}

bool IDPageItems::containGeomObjects() const
{
    // A list without a database is rejected before any item is examined.
    if (!_uidList.GetDataBase())
        return false;
    return containSplines();
}

bool IDPageItems::areAllNotAnchored() const
{
    return !AnyItem(_uidList, [](const IDPageItemHelper& item) { return item.isAnchored(); });
}

IDPageItemHelper IDPageItems::firstTextFrame() const
{
    if (!_uidList.GetDataBase())
        return {};
    // Threaded text frames count too. An empty helper with kInvalidUID means none was found.
    for (int32 i = 0; i < _uidList.Length(); ++i) {
        IDPageItemHelper helper = Helper(_uidList, i);
        if (helper.isTextFrame())
            return helper;
    }
    return {};
}

bool IDPageItems::containTextObjects() const
{
    if (_uidList.Length() == 0)
        return false;
    Utils<ISelectionUtils> selection;
    InterfacePtr<ITextAttributeSuite> textSuite(selection ? selection->QuerySuite<ITextAttributeSuite>() : nullptr);
    // A text selection that can both apply and get attributes is enough, even with no text frame
    // in the list.
    if (textSuite && textSuite->CanApplyAttributes() && textSuite->CanGetAttributes())
        return true;
    return firstTextFrame().uid() != kInvalidUID;
}

bool IDPageItems::canModifyAttr(IDToolId tool, IDAttrId attr) const
{
    Utils<ISelectionUtils> selection;
    if (tool == kCorvantIDTextTool) {
        // For text, only the suite's ability to apply attributes matters.
        InterfacePtr<ITextAttributeSuite> textSuite(selection ? selection->QuerySuite<ITextAttributeSuite>() : nullptr);
        return textSuite && textSuite->CanApplyAttributes();
    }
    if (tool != kCorvantIDGeometryTool)
        return false;
    switch (attr) {
    case kCorvantIDGeometryXPos:
    case kCorvantIDGeometryYPos: {
        InterfacePtr<IGeometrySuite_New> geometry(selection ? selection->QuerySuite<IGeometrySuite_New>() : nullptr);
        if (!geometry)
            return false;
        const bool movable = attr == kCorvantIDGeometryXPos
            ? geometry->CanGetHorizontalPosition() && geometry->CanSetHorizontalPosition()
            : geometry->CanGetVerticalPosition() && geometry->CanSetVerticalPosition();
        // Position needs both get and set on its axis, and no anchored item in the list.
        return movable && areAllNotAnchored();
    }
    case kCorvantIDGeometryWidth:
    case kCorvantIDGeometryHeight: {
        Utils<IGeometryFacade> facade;
        if (!facade)
            return false;
        const bool sizable = attr == kCorvantIDGeometryWidth
            ? facade->CanGetWidth(_uidList) && facade->CanSetWidth(_uidList)
            : facade->CanGetHeight(_uidList) && facade->CanSetHeight(_uidList);
        // Size needs the same pair for width or height, and no anchored items.
        return sizable && areAllNotAnchored();
    }
    case kCorvantIDGeometryXScale:
    case kCorvantIDGeometryYScale: {
        Utils<ITransformFacade> facade;
        // Scaling is refused as soon as any item is anchored.
        if (!facade || !areAllNotAnchored())
            return false;
        return attr == kCorvantIDGeometryXScale ? facade->CanScaleX(_uidList) : facade->CanScaleY(_uidList);
    }
    // Rotation and shear ignore anchoring.
    case kCorvantIDGeometryRotation: {
        Utils<ITransformFacade> facade;
        return facade && facade->CanRotate(_uidList);
    }
    case kCorvantIDGeometryShear: {
        Utils<ITransformFacade> facade;
        return facade && facade->CanSkew(_uidList);
    }
    case kCorvantIDGeometryStroke:
        // Stroke is always allowed. Other attributes, and tools other than text and geometry, are
        // refused.
        return true;
    default:
        return false;
    }
}

}

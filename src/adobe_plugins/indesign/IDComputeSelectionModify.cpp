// Applying a new value to the selection.
#include "IDComputeSelectionUtils.h"

#include "IDPageItems.h"
#include "IDToolChooser.h"

#include "Platform.h"

#include <algorithm>
#include <cmath>

namespace qvx {

namespace {

// kTolerance absorbs rounding in comparisons; kMaxPositionStep caps how far a single X or Y change
// moves the selection.
constexpr double kTolerance = 1e-8;
constexpr double kMaxPositionStep = 100;

// Yields null when the selection utilities are unavailable; callers adopt the result into an
// InterfacePtr and test it.
template <class Suite>
Suite* QuerySelectionSuite()
{
    Utils<ISelectionUtils> selection;
    return selection ? selection->QuerySuite<Suite>() : nullptr;
}

// Takes ownership of a newly created command, so a Create call that returned null becomes kFailure
// instead of being processed.
ErrorCode Process(ICommand* adopted)
{
    InterfacePtr<ICommand> command(adopted);
    return command ? CmdUtils::ProcessCommand(command) : kFailure;
}

}

// The status starts at 1, so an empty selection or an unknown tool beeps and returns 1. *result is
// first set to the requested value, and only the spline scale path changes it. The direction is
// stored even when the change fails.
int IDComputeSelectionUtils::modifySelection(IDToolId tool, IDAttrId attr, ModificationDirection direction, double value,
    double* result)
{
    int status = 1;
    if (currentItems().Length() != 0) {
        if (result)
            *result = value;
        if (tool == kCorvantIDTextTool)
            status = modifyText(attr, value);
        else if (tool == kCorvantIDGeometryTool)
            status = modifyGeometry(attr, direction, value, result);
    }
    if (status != 0)
        Platform::instance().beep(1);
    _lastAdjDir = direction;
    return status;
}

int IDComputeSelectionUtils::modifyGeometry(IDAttrId attr, ModificationDirection direction, double value, double* result)
{
    InterfacePtr<IGeometrySuite_New> geometrySuite(QuerySelectionSuite<IGeometrySuite_New>());
    InterfacePtr<ITransformSuite> transformSuite(QuerySelectionSuite<ITransformSuite>());
    Utils<ILayoutUIUtils> layoutUtils;
    InterfacePtr<ILayoutControlData> layout(layoutUtils ? layoutUtils->QueryFrontLayoutData() : nullptr);
    Utils<IRefPointUIUtils> refPointUtils;
    if (!layout || !refPointUtils)
        return 1;
    PMPoint refPoint;
    ReferencePointPosition position = kReferencePointNone;
    refPointUtils->GetReferencePoint(layout, refPoint, position);

    const UIDList items = currentItems();
    const trl::IDPageItems pageItems(items);
    // This state check runs before any change. Suppose a step in kInc finds the items outside the
    // spread: it is refused, and kOutOfBounds is recorded with kInc. Further kInc steps are also
    // refused. A kDec step moves to kTryingToRevertOutOfBounds and is applied, and kOk returns
    // once the items are inside again.
    if (pageItems.areInsideBounds(trl::IDPageItemHelper::kSpreadBounds)) {
        _userActionStatus = kOk;
    } else if (_userActionStatus == kOutOfBounds) {
        if (direction == _outOfBoundsDir)
            return 1;
        _userActionStatus = kTryingToRevertOutOfBounds;
    } else if (_userActionStatus == kTryingToRevertOutOfBounds) {
        if (direction == _outOfBoundsDir) {
            _userActionStatus = kOutOfBounds;
            return 1;
        }
    } else {
        _userActionStatus = kOutOfBounds;
        _outOfBoundsDir = direction;
        return 1;
    }
    // Even a step that is within bounds is refused when the page items cannot take this attribute.
    if (!pageItems.canModifyAttr(kCorvantIDGeometryTool, attr))
        return 1;

    switch (attr) {
    case kCorvantIDGeometryXPos:
    case kCorvantIDGeometryYPos: {
        Utils<ITransformUtils> transform;
        if (!transform)
            return 1;
        // Moves by the difference from the current centre, capped at ±100. For example, a centre
        // at 50 with a target of 300 gives 250, capped to 100, so the items move to 150.
        double d = value - getCurrValueForGeomAttr(attr);
        if (d > kMaxPositionStep + kTolerance)
            d = kMaxPositionStep;
        else if (d < -kMaxPositionStep - kTolerance)
            d = -kMaxPositionStep;
        const PMPoint delta = attr == kCorvantIDGeometryXPos ? PMPoint { d, 0 } : PMPoint { 0, d };
        return transform->Move(items, delta, false);
    }
    case kCorvantIDGeometryWidth:
    case kCorvantIDGeometryHeight: {
        Utils<ITransformCmdUtils> commands;
        const double current = getCurrValueForGeomAttr(attr);
        // A straight line has no extent across: no factor can reach the value.
        if (!commands || std::abs(current) < kTolerance)
            return 1;
        // Scales along one axis about the reference point. For example, a width of 200 set to 250
        // gives a factor of 1.25.
        const double factor = value / current;
        return attr == kCorvantIDGeometryWidth ? Process(commands->CreateScaleCmd(items, refPoint, factor, 1))
                                               : Process(commands->CreateScaleCmd(items, refPoint, 1, factor));
    }
    case kCorvantIDGeometryXScale:
    case kCorvantIDGeometryYScale: {
        const bool x = attr == kCorvantIDGeometryXScale;
        // Percent becomes a factor, so 150 gives 1.5. With splines, the caller is told 100 and
        // each call scales by 1% toward the request, so 130 gives 1.01 and 100 does nothing.
        double factor = value / 100;
        if (pageItems.containSplines()) {
            if (result)
                *result = 100;
            if (value == 100)
                return 0;
            factor = value > 100 ? 1.01 : 0.99;
        }
        // The other axis is passed as the selection reports it, so only one axis changes.
        const double other = getCurrValueForGeomAttr(x ? kCorvantIDGeometryYScale : kCorvantIDGeometryXScale);
        // With no usable reference point, the point is set to the centre and read again, so
        // scaling runs about the centre.
        if (position == kReferencePointOther || position == kReferencePointNone) {
            pageItems.setRefPointToCenter(layout);
            refPointUtils->GetReferencePoint(layout, refPoint, position);
        }
        if (!transformSuite)
            return 1;
        return x ? transformSuite->ScaleTo(refPoint, factor, other) : transformSuite->ScaleTo(refPoint, other, factor);
    }
    case kCorvantIDGeometryRotation: {
        Utils<IRotationBoundsUtils> prediction;
        Utils<ITransformUtils> transform;
        if (!prediction || !transform)
            return 1;
        // The rotation is predicted first, and it is refused when the predicted bounds leave the
        // first item's pasteboard spread.
        const PMRect predicted = prediction->PredictRotatedBounds(items, value, refPoint);
        PMRect spread;
        if (trl::IDPageItemHelper(items.GetDataBase(), items.At(0)).spreadBounds(spread, trl::IDPageItemHelper::kPasteboard)
                != kSuccess
            || !trl::IDPageItemHelper::isInsideBounds(predicted, spread, 0))
            return 1;
        return transform->RotateTo(items, value, refPoint);
    }
    case kCorvantIDGeometryShear: {
        Utils<ITransformCmdUtils> commands;
        return commands ? Process(commands->CreateShearCmd(items, refPoint, value)) : 1;
    }
    // The active tool is remembered because preparing the stroke preference may switch tools. A
    // nonzero result from that preparation is returned as it is. Otherwise the tool is restored
    // after the weight command, whatever its outcome.
    case kCorvantIDGeometryStroke: {
        IDToolChooser& chooser = IDToolChooser::instance();
        const std::uint32_t activeTool = chooser.activeToolActionID(kToolBoxBoss);
        if (const int prepared = chooser.prepareStrokeFillPrefForStrokeCommand())
            return prepared;
        Utils<IStrokeUtils> stroke;
        const int status = stroke ? Process(stroke->CreateStrokeWeightCmd(items, value)) : 1;
        if (chooser.activeToolActionID(kToolBoxBoss) != activeTool)
            chooser.chooseWithActionID(activeTool);
        return status;
    }
    default:
        return 1;
    }
}

int IDComputeSelectionUtils::modifyText(IDAttrId attr, double value)
{
    InterfacePtr<ITextAttributeSuite> suite(QuerySelectionSuite<ITextAttributeSuite>());
    if (!suite || !suite->CanApplyAttributes())
        return 1;
    // A text attribute with no class id in the lookup cannot be applied.
    const auto lookup = _attrBossLookup.find(attr);
    if (lookup == _attrBossLookup.end())
        return 1;
    // These lines undo the scaling that getCurrValueForTextAttr applies. Tracking 50 becomes 0.05,
    // and a glyph scale of 120 becomes 1.2; because of the absolute value, -120 also becomes 1.2.
    if (attr == kCorvantIDTextAttrTracking)
        value /= 1000;
    else if (attr == kCorvantIDTextAttrYGlyphScale || attr == kCorvantIDTextAttrXGlyphScale)
        value = std::abs(value / 100);
    return suite->ApplyRealNumberAttribute(ClassID(lookup->second), value);
}

}

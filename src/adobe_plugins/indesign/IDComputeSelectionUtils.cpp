/*
 * Keeps one shared instance that holds the selected items per layout window, keyed by window id,
 * with the current window choosing which list applies. It reports which tools can act on the
 * selection, geometry before text. It reads an attribute's current value in the table's units,
 * turning the host's fractions into percent or thousandths. The modify methods turn those values
 * back when applying them. An empty or missing selection gives defaults instead of failing.
 */
#include "IDComputeSelectionUtils.h"

#include "IDPageItems.h"
#include "ITrelvoSuite.h"

#include <algorithm>

namespace qvx {

namespace {

// Used at the rotation wrap point and for negative stroke weights.
constexpr double kTolerance = 1e-8;

template <class Suite>
Suite* QuerySelectionSuite()
{
    Utils<ISelectionUtils> selection;
    return selection ? selection->QuerySuite<Suite>() : nullptr;
}

}

// A static object, so the constructor runs during static initialisation and fills the text lookup
// once.
IDComputeSelectionUtils IDComputeSelectionUtils::_instance;

IDComputeSelectionUtils& IDComputeSelectionUtils::instance() { return _instance; }

// Only text attributes have class ids here. Geometry attributes go through the geometry and
// transform utilities instead.
IDComputeSelectionUtils::IDComputeSelectionUtils()
    : _attrBossLookup { { kCorvantIDTextAttrPointSize, 0x1B03 }, { kCorvantIDTextAttrLeading, 0x1B1B },
        { kCorvantIDTextAttrWordSpace, 0x1B2D }, { kCorvantIDTextAttrTracking, 0x1B0B },
        { kCorvantIDTextAttrYGlyphScale, 0x1B15 }, { kCorvantIDTextAttrXGlyphScale, 0x1B06 },
        { kCorvantIDTextAttrBaselineShift, 0x1B10 }, { kCorvantIDTextAttrSkewAngle, 0x1B4B } }
{
}

// A window with no entry gets the shared empty list, so callers see Length 0 instead of a missing
// key.
const UIDList& IDComputeSelectionUtils::currentItems() const
{
    static const UIDList kNone;
    const auto it = _selItems.find(_currWindowId);
    return it == _selItems.end() ? kNone : it->second;
}

// The list is rebuilt from scratch on each call. Geometry is added when any geometry capability
// exists or, failing that, any transform capability. Text is added from the current window's items
// whether or not a selection manager exists. The order of these checks puts geometry first.
const std::vector<IDToolId>& IDComputeSelectionUtils::refreshAvailableToolIds()
{
    Utils<ISelectionUtils> selection;
    InterfacePtr<IGeometrySuite_New> geometry(QuerySelectionSuite<IGeometrySuite_New>());
    InterfacePtr<ITransformSuite> transform(QuerySelectionSuite<ITransformSuite>());
    _toolIdsAvailableToSelection.clear();
    InterfacePtr<ISelectionManager> manager(selection ? selection->QueryActiveSelection() : nullptr);
    if (manager && manager->SelectionExists(ClassID(), ISelectionManager::kAnySelection)) {
        const bool byGeometry = geometry
            && (geometry->CanGetGeometry() || geometry->CanApplyGeometry() || geometry->CanMove()
                || geometry->CanResize() || geometry->CanApplyProportionally());
        const bool byTransform
            = !byGeometry && transform && (transform->CanScale() || transform->CanRotate() || transform->CanSkew());
        if (byGeometry || byTransform)
            addAvailableToolId(kCorvantIDGeometryTool);
    }
    if (trl::IDPageItems(currentItems()).containTextObjects())
        addAvailableToolId(kCorvantIDTextTool);
    return _toolIdsAvailableToSelection;
}

// Keeps each tool at most once.
void IDComputeSelectionUtils::addAvailableToolId(IDToolId tool)
{
    if (std::find(_toolIdsAvailableToSelection.begin(), _toolIdsAvailableToSelection.end(), tool)
        == _toolIdsAvailableToSelection.end())
        _toolIdsAvailableToSelection.push_back(tool);
}

bool IDComputeSelectionUtils::selectionAllowsText() const
{
    return std::find(_toolIdsAvailableToSelection.begin(), _toolIdsAvailableToSelection.end(), kCorvantIDTextTool)
        != _toolIdsAvailableToSelection.end();
}

const std::vector<IDToolId>& IDComputeSelectionUtils::availableToolIds() { return _toolIdsAvailableToSelection; }

// An empty selection or an unknown tool gives 1.0, not the per-attribute default of 20.
double IDComputeSelectionUtils::getSelectionCurrentValue(IDToolId tool, IDAttrId attr)
{
    if (currentItems().Length() == 0)
        return 1.0;
    if (tool == kCorvantIDTextTool)
        return getCurrValueForTextAttr(attr);
    if (tool == kCorvantIDGeometryTool)
        return getCurrValueForGeomAttr(attr);
    return 1.0;
}

// The value list starts at 20, so a missing utility or a getter that writes nothing yields 20.
double IDComputeSelectionUtils::getCurrValueForGeomAttr(IDAttrId attr)
{
    const UIDList& items = currentItems();
    if (items.Length() == 0)
        return kDefaultAttrValue;
    PMRealList values { kDefaultAttrValue };
    Utils<IGeometryUtils> geometry;
    Utils<ITransformUtils> transform;
    switch (attr) {
    case kCorvantIDGeometryXPos:
        return trl::IDPageItems(items).center().x;
    case kCorvantIDGeometryYPos:
        return trl::IDPageItems(items).center().y;
    case kCorvantIDGeometryWidth:
        if (geometry)
            geometry->GetWidth(items, values);
        break;
    case kCorvantIDGeometryHeight:
        if (geometry)
            geometry->GetHeight(items, values);
        break;
    case kCorvantIDGeometryLength:
        if (geometry)
            geometry->GetLength(items, values);
        break;
    case kCorvantIDGeometryXScale:
        if (transform)
            transform->GetXScale(items, values);
        break;
    case kCorvantIDGeometryYScale:
        if (transform)
            transform->GetYScale(items, values);
        break;
    case kCorvantIDGeometryRotation:
        if (transform)
            transform->GetRotation(items, values);
        // Maps the angle into the table's -180..180 range: 270 becomes -90, and 180 itself becomes
        // -180.
        if (values[0] >= 180 - kTolerance)
            values[0] -= 360;
        break;
    case kCorvantIDGeometryShear:
        if (transform)
            transform->GetShear(items, values);
        break;
    case kCorvantIDGeometryStroke:
        return getStroke();
    default:
        break;
    }
    return values[0];
}

// Reads the first non-group element of the first item. When it has graphic style data, the style
// weight is returned unless it read as negative, in which case the item weight is used; a weight
// of 2 with a style weight of -1 gives 2. Without style data, the selection suite's weight is used
// when it has a single value, and 0 otherwise.
double IDComputeSelectionUtils::getStroke()
{
    const UIDList& items = currentItems();
    if (items.Length() == 0)
        return 0.0;
    IDataBase* db = items.GetDataBase();
    const UID first = trl::IDPageItemHelper(db, items.At(0)).getFirstNonGroupElemFromGroup();
    InterfacePtr<IGraphicStyleData> styleData(db, first);
    if (styleData) {
        Utils<IStrokeUtils> stroke;
        if (!stroke)
            return 0.0;
        PMReal first_ = 0;
        PMReal second = 0;
        const bool firstRead = stroke->GetStrokeWeight(UIDRef(db, first), first_) == kSuccess;
        const bool secondRead = stroke->GetStyleStrokeWeight(UIDRef(db, first), second) == kSuccess;
        if (firstRead && first_ < -kTolerance)
            return second;
        if (secondRead && second < -kTolerance)
            return first_;
        return second;
    }
    InterfacePtr<IGraphicAttributeSuite> attributes(QuerySelectionSuite<IGraphicAttributeSuite>());
    if (attributes && attributes->HasStrokeWeight() && attributes->IsStrokeWeightSingleValued())
        return attributes->GetStrokeWeight();
    return 0.0;
}

// The text suite's reading is preferred, and the first text frame is used when the suite did not
// read or cannot get attributes. A glyph scale read as 1.2 becomes 120, and becomes 100 when
// unread or not positive. Tracking read as 0.05 becomes 50. Leading falls back in turn to the
// plug-in suite, then the frame, then 15.
double IDComputeSelectionUtils::getCurrValueForTextAttr(IDAttrId attr)
{
    const auto lookup = _attrBossLookup.find(attr);
    const ClassID attrBoss(lookup == _attrBossLookup.end() ? 0 : lookup->second);
    double value = kDefaultAttrValue;
    bool suiteRead = false;
    InterfacePtr<ITextAttributeSuite> suite(QuerySelectionSuite<ITextAttributeSuite>());
    if (suite && attrBoss.Get() != 0) {
        PMReal read = 0;
        suiteRead = suite->GetRealNumberAttribute(attrBoss, read);
        if (suiteRead)
            value = read;
    }
    const trl::IDPageItems items(currentItems());
    if (!suiteRead || !suite->CanGetAttributes())
        value = items.firstTextFrame().getTextAttrForFrame(attrBoss);
    switch (attr) {
    case kCorvantIDTextAttrYGlyphScale:
    case kCorvantIDTextAttrXGlyphScale:
        return suiteRead && value > 0 ? value * 100 : 100;
    case kCorvantIDTextAttrTracking:
        return suiteRead ? value * 1000 : value;
    case kCorvantIDTextAttrLeading: {
        if (suiteRead && value > 0)
            return value;
        InterfacePtr<ITrelvoSuite> trelvo(QuerySelectionSuite<ITrelvoSuite>());
        if (trelvo && trelvo->GetTextSelectionLength() >= 0)
            return trelvo->GetTextLeading();
        const double leading = items.firstTextFrame().getTextLeadingForFrame();
        return leading > 0 ? leading : kDefaultLeadingAttrValue;
    }
    default:
        return value;
    }
}

}

/*
 * Turns scroll-disc steps and Hudlet window input into live changes of the selection's active
 * attribute. A single static _instance receives the host's notifications through the hooks table
 * and keeps an IDZephrinAdjustmentStatus for the chosen tool and attribute. An adjustment runs as
 * a dynamic session: beginAttributeAdjustment sets the attribute's bounds and opens the session,
 * each update passes the clamped value through IDDynamicsManager::doChange, endAttributeAdjustment
 * commits it and abortAttributeAdjustment discards it. The window is created on demand, filled
 * with one record per favourite attribute of the available tools, and rebuilt when the selection
 * changes.
 */
#include "IDZephrinManager.h"

#include "IDAttrText.h"
#include "IDComputeSelectionUtils.h"
#include "IDDynamicsManager.h"
#include "IDHudletMonitor.h"
#include "IDZephrinManagerHooks.h"
#include "IDPageItemHelper.h"
#include "IDPageItems.h"
#include "ITrelvoSuite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qvx {

namespace {

// Values handed to setTrelvoLEDs when the window shows and when it hides.
constexpr int kLightsOn = 0x10001;
constexpr int kLightsOff = 0x10000;

IDComputeSelectionUtils& Selection() { return IDComputeSelectionUtils::instance(); }

bool IsAvailable(IDToolId tool)
{
    const auto& available = Selection().availableToolIds();
    return std::find(available.begin(), available.end(), tool) != available.end();
}

// Clamped so that loops never index attrs beyond its size, even for a negative or oversized count.
int AttributeCount(const Tool& tool) { return std::clamp<int>(tool.numAttributes, 0, kTrelvoIDMaxAttributesPerTool); }

bool IsScaleAttr(IDToolId tool, IDAttrId attr)
{
    return tool == kCorvantIDGeometryTool && (attr == kCorvantIDGeometryXScale || attr == kCorvantIDGeometryYScale);
}

// Each byte becomes the wide character of the same value, 0 to 255; a null pointer gives an empty
// string.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (const char* c = text ? text : ""; *c; ++c)
        wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

Trelvo::IDHudletMonitor* MonitorOf(const Trelvo::Hudlet* window)
{
    // Null when there is no window or when its monitor is not an IDHudletMonitor.
    return window ? dynamic_cast<Trelvo::IDHudletMonitor*>(window->Monitor()) : nullptr;
}

}

IDZephrinManager IDZephrinManager::_instance;

IDZephrinManager::IDZephrinManager()
    : _helper(MakeZephrinMgrHelper())
{
    // The host's notifications reach the one manager through the hooks table.
    if (this != &_instance)
        return;
    // Only the static object wires the hooks; the lambdas capture nothing and always reach
    // _instance.
    IDZephrinManagerHooks& hooks = zephrinManagerHooks();
    hooks.endAttributeAdjustment = [] { _instance.endAttributeAdjustment(); };
    hooks.selectionChanged = [] { _instance.selectionChanged(); };
    hooks.selectionAttrChanged = [] { _instance.selectionAttrChanged(); };
    hooks.isFeedbackViewShown = [] { return _instance.isShown(); };
    hooks.isAdjustingValue = [] { return _instance._adjState._isAdjustingValue; };
}

IDZephrinManager::~IDZephrinManager()
{
    // Emptying the hooks stops the host from calling into the manager once it is destroyed.
    if (this == &_instance)
        zephrinManagerHooks() = IDZephrinManagerHooks {};
    _helper.reset();
    if (_feedbackView)
        disposeFeedbackView();
}

bool IDZephrinManager::isShown() const { return _feedbackView && _feedbackView->IsShown(); }

void IDZephrinManager::setWindowValue(std::int32_t value)
{
    if (!_feedbackView)
        return;
    Trelvo::IDHudletMonitor* monitor = MonitorOf(_feedbackView.get());
    // The flag marks this SetValue as the manager's own, for the duration of the call only.
    if (monitor)
        monitor->_isJustUpdatingUI = true;
    _feedbackView->SetValue(value);
    if ((monitor = MonitorOf(_feedbackView.get())))
        monitor->_isJustUpdatingUI = false;
}

int IDZephrinManager::handleProximityEvent(short state)
{
    // Only state 0 while auto-hide is on has an effect: auto-hide is turned off and a shown window
    // fades out. The result is always 0.
    if (_isAutoHideOn && state == 0) {
        _isAutoHideOn = false;
        if (isShown())
            hideFeedbackView(kScrollDisc, Trelvo::Hudlet::kFade);
    }
    return 0;
}

int IDZephrinManager::updateAttrWithScroll(short steps, std::int32_t scale)
{
    if (Selection().availableToolIds().empty())
        return 1;
    // A shown window begins a session on the first scroll; if that fails, the session is aborted
    // and abort's status is returned.
    if (isShown() && !_adjState._isAdjustingValue && beginAttributeAdjustment() != 0)
        return abortAttributeAdjustment();
    // Zero steps return here, possibly after a session has just been begun.
    if (steps == 0)
        return 0;
    // With the window hidden and no session running there is nothing to adjust.
    if (!_adjState._isAdjustingValue)
        return 1;
    // A step down carries a negative scale as well as negative steps: the scale's size only.
    const std::int64_t change = std::int64_t(steps) * std::llabs(std::int64_t(scale));
    // Example: 3 steps at scale -10 give 30. The 64-bit product is clamped to the int32 range
    // before use.
    int status = _adjState.updateWithScroll(std::int32_t(std::clamp<std::int64_t>(change, INT32_MIN, INT32_MAX)));
    if (status == 0) {
        // doChange may rewrite the value in place through the pointer; any failure here or in the
        // step before aborts the session.
        status = IDDynamicsManager::instance().doChange(_adjState._adjDirection, _adjState._activeAttrValue,
            &_adjState._activeAttrValue);
        if (status == 0)
            updateFeedbackViewWithCurrentValue();
    }
    if (status != 0)
        abortAttributeAdjustment();
    return status;
}

int IDZephrinManager::updateAttrWithFeedbackWidgetTick(std::int32_t value)
{
    if (!_isFeedbackViewInitialized || !_adjState._isAdjustingValue)
        return 1;
    // The window's value is absolute; unlike scrolling, the window is not refreshed afterwards.
    int status = _adjState.updateWithAbsolute(value);
    if (status == 0)
        status = IDDynamicsManager::instance().doChange(_adjState._adjDirection, _adjState._activeAttrValue,
            &_adjState._activeAttrValue);
    if (status != 0)
        abortAttributeAdjustment();
    return status;
}

void IDZephrinManager::toggleStaticValueAdj()
{
    if (isShown()) {
        hideFeedbackView(kStaticValueBtn, Trelvo::Hudlet::kNoFade);
        // Closing commits only when the value changed; otherwise the session is aborted.
        if (_adjState._isAdjustingValue) {
            if (_adjState._isValueChanged)
                endAttributeAdjustment();
            else
                abortAttributeAdjustment();
        }
        return;
    }
    // Opening rebuilds the available tools and the active attribute before the window appears.
    Selection()._navUserFlow = IDComputeSelectionUtils::kDefaultNavFlow;
    Selection().refreshAvailableToolIds();
    _adjState.reset();
    showFeedbackView(kStaticValueBtn, Trelvo::Hudlet::kNoFade);
}

FeedbackViewState IDZephrinManager::showFeedbackView(FeedbackViewHideEventContext, Trelvo::Hudlet::TransitionEffect effect)
{
    _helper->setTrelvoLEDs(kLightsOn);
    // Also rebuilds a window that selectionChanged or createFeedbackView left uninitialized.
    if (!_feedbackView || !_isFeedbackViewInitialized)
        initFeedbackView();
    if (_feedbackView)
        _feedbackView->Show(true, effect);
    _shouldFeedbackViewBeShown = true;
    return updateFeedbackViewState();
}

void IDZephrinManager::hideFeedbackView(FeedbackViewHideEventContext context, Trelvo::Hudlet::TransitionEffect effect)
{
    if (_feedbackView)
        _feedbackView->Show(false, effect);
    feedbackViewWasHidden(context);
}

void IDZephrinManager::feedbackViewWasHidden(FeedbackViewHideEventContext context)
{
    _helper->setTrelvoLEDs(kLightsOff);
    // Stays set only for an app switch while the window still reports shown.
    _shouldFeedbackViewBeShown = context == kAppSwitch && isShown();
    // The attribute is remembered in gTools so that reset returns to it.
    if (_adjState._activeToolIndex != -1 && _adjState._activeAttrIndex != -1 && _adjState.isActiveAttrValid())
        gTools[_adjState._activeToolIndex].lastActiveAttrIndex = _adjState._activeAttrIndex;
}

int IDZephrinManager::selectionChanged()
{
    if (isShown()) {
        if (_adjState.isActiveAttrValid())
            gTools[_adjState._activeToolIndex].lastActiveAttrIndex = _adjState._activeAttrIndex;
        // A shown window is marked for rebuild and to stay shown.
        _isFeedbackViewInitialized = false;
        _shouldFeedbackViewBeShown = true;
    }
    _adjState.reset();
    // Runs even when the window is hidden, so a window is created if none exists.
    initFeedbackView();
    return 0;
}

int IDZephrinManager::selectionAttrChanged()
{
    if (!_adjState.isActiveAttrValid())
        return -1;
    const Tool& tool = gTools[_adjState._activeToolIndex];
    const IDAttrId attr = tool.attrs[_adjState._activeAttrIndex].attrId;
    double value = Selection().getSelectionCurrentValue(tool.id, attr);
    if (IsScaleAttr(tool.id, attr))
        value *= 100.0;
    // Only the window changes; _activeAttrValue keeps its value, and the shown value is truncated
    // toward zero.
    if (isShown() && value != _adjState._activeAttrValue)
        setWindowValue(std::int32_t(std::trunc(value)));
    gTools[_adjState._activeToolIndex].lastActiveAttrIndex = _adjState._activeAttrIndex;
    return 0;
}

int IDZephrinManager::select(IDToolId tool, IDAttrId attr, int slot)
{
    _adjState.select(tool, attr);
    return setActiveAttrBounds(slot);
}

int IDZephrinManager::setActiveAttrBounds(int slot)
{
    if (!_adjState.isActiveAttrValid())
        return 0;
    Attr& attr = gTools[_adjState._activeToolIndex].attrs[_adjState._activeAttrIndex];
    // Only geometry X and Y positions take their bounds from the selection.
    if (gTools[_adjState._activeToolIndex].id != kCorvantIDGeometryTool
        || (attr.attrId != kCorvantIDGeometryXPos && attr.attrId != kCorvantIDGeometryYPos))
        return 0;

    PMRect bounds;
    ErrorCode status = 1;
    const UIDList& items = Selection().currentItems();
    // First choice is the first selected item's spread bounds against the pasteboard, then
    // ITrelvoSuite's bounds; if both fail, ±kTrelvoDefaultAbsMaxPBPos.
    if (items.Length() > 0)
        status = trl::IDPageItemHelper(items.GetDataBase(), items.At(0))
                     .spreadBounds(bounds, trl::IDPageItemHelper::kPasteboard);
    if (status != 0) {
        Utils<ISelectionUtils> selection;
        InterfacePtr<ITrelvoSuite> suite(selection ? selection->QuerySuite<ITrelvoSuite>() : nullptr);
        status = suite ? suite->GetGeomXYBounds(bounds) : 1;
    }
    const bool isX = attr.attrId == kCorvantIDGeometryXPos;
    if (status == 0) {
        // attr refers into gTools, so the new range is what clampWithBeeps and the window use
        // later. Example: bounds left 0 and right 612 give X a range of 0 to 612.
        attr.minValue = isX ? bounds.left : bounds.top;
        attr.maxValue = isX ? bounds.right : bounds.bottom;
    } else {
        attr.minValue = -kTrelvoDefaultAbsMaxPBPos;
        attr.maxValue = kTrelvoDefaultAbsMaxPBPos;
    }

    // Only the array's own slots are searched, whatever the available tools count now.
    if (_c_dynAttrs && (slot < 0 || slot >= _num_dynAttrs)) {
        slot = -1;
        for (int i = 0; i < _num_dynAttrs && slot < 0; ++i)
            if (ParseAttrNumber(_c_dynAttrs[i].get_Attribute()) == std::int32_t(attr.attrId))
                slot = i;
    }
    if (_c_dynAttrs && slot >= 0 && slot < _num_dynAttrs) {
        _c_dynAttrs[slot].set_MinValue(FormatAttrReal(attr.minValue));
        _c_dynAttrs[slot].set_MaxValue(FormatAttrReal(attr.maxValue));
    }
    // Nonzero when both sources failed, even though defaults were written;
    // beginAttributeAdjustment treats that as failure.
    return status;
}

int IDZephrinManager::initFeedbackView()
{
    if (!_feedbackView)
        createFeedbackView();
    if (!_feedbackView)
        return 1;
    loadHudletAttributes();
    int position = 0;
    // Finds the active attribute's 1-based place among the favourites: every favourite of earlier
    // available tools, plus the active tool's favourites before the active attribute; later tools
    // add none. Example: an earlier tool has favourites {0,2}, and the active attribute is 3 in a
    // tool with favourites {1,3}, giving 2 + 1, so SetAttribute(4). With no valid attribute the
    // place is 1.
    if (_adjState.isActiveAttrValid()) {
        for (std::int16_t t = 0; t < std::int16_t(kTrelvoIDNumberOfSupportedTools); ++t) {
            const Tool& tool = gTools[t];
            const int last = t < _adjState._activeToolIndex ? AttributeCount(tool)
                : t == _adjState._activeToolIndex               ? std::min<int>(_adjState._activeAttrIndex, AttributeCount(tool))
                                                                : 0;
            // The active tool counts even when it is not available.
            if (t != _adjState._activeToolIndex && !IsAvailable(tool.id))
                continue;
            for (int a = 0; a < last; ++a)
                position += tool.attrs[a].favorite ? 1 : 0;
        }
    }
    _feedbackView->SetAttribute(UInt16(position + 1));
    setWindowValue(std::int32_t(std::trunc(_adjState._activeAttrValue)));
    _isFeedbackViewInitialized = true;
    if (isShown())
        updateFeedbackViewState();
    return 0;
}

void IDZephrinManager::createFeedbackView()
{
    _helper->prepareHudletCreation();
    // The range is 1 to 200 when there is no valid attribute to take it from.
    std::int32_t minimum = 1, maximum = 200;
    if (_adjState.isActiveAttrValid()) {
        const Attr& attr = gTools[_adjState._activeToolIndex].attrs[_adjState._activeAttrIndex];
        minimum = std::int32_t(std::trunc(attr.minValue));
        maximum = std::int32_t(std::trunc(attr.maxValue));
    }
    _feedbackView.reset(_helper->createHudlet(_adjState._activeAttrValue, minimum, maximum));
    if (!_feedbackView)
        return;
    _feedbackView->SetDisplayState(Trelvo::Hudlet::kZephrinNav);
    _feedbackView->SetName(CFSTR("InDesign"));
    _feedbackView->SetZephrinNavState(Trelvo::Hudlet::kStatic);
    _feedbackView->AddBehavior(Trelvo::Hudlet::kCloseWidget);
    _feedbackView->AddBehavior(Trelvo::Hudlet::kLevercastGraphic);
    // The window owns its monitor.
    _feedbackView->SetMonitor(std::make_unique<Trelvo::IDHudletMonitor>().release());
    // Left false so that initFeedbackView still runs.
    _isFeedbackViewInitialized = false;
}

void IDZephrinManager::disposeFeedbackView()
{
    _feedbackView.reset();
    _c_dynAttrs.reset();
    _num_dynAttrs = 0;
    _isFeedbackViewInitialized = false;
}

int IDZephrinManager::loadHudletAttributes()
{
    if (!_feedbackView)
        return 0;
    // Records already in the window are removed before the array is replaced.
    if (_c_dynAttrs) {
        _feedbackView->ResetAttributes();
        _c_dynAttrs.reset();
    }
    // A copy, so both passes below walk the same list.
    const std::vector<IDToolId> available = Selection().availableToolIds();
    _num_dynAttrs = 0;
    for (IDToolId id : available)
        _num_dynAttrs += AttributeCount(gTools[IDZephrinAdjustmentStatus::getToolIndex(id)]);
    // Sized for every attribute of every listed tool though only favourites are filled, so added
    // never passes the size, and slots from added onward keep their default values.
    if (_num_dynAttrs > 0)
        _c_dynAttrs = std::make_unique<DynamicAttribute[]>(std::size_t(_num_dynAttrs));
    int added = 0;
    for (IDToolId id : available) {
        const Tool& tool = gTools[IDZephrinAdjustmentStatus::getToolIndex(id)];
        for (int a = 0; a < AttributeCount(tool); ++a) {
            const Attr& attr = tool.attrs[a];
            if (!attr.favorite)
                continue;
            DynamicAttribute& record = _c_dynAttrs[std::size_t(added++)];
            record.set_Description(Widen(attr.name));
            // Bounds are floored to integers here, while setActiveAttrBounds later writes real
            // values.
            record.set_MinValue(FormatAttrInteger(std::int32_t(std::floor(attr.minValue))));
            record.set_MaxValue(FormatAttrInteger(std::int32_t(std::floor(attr.maxValue))));
            record.set_Attribute(FormatAttrInteger(std::int32_t(attr.attrId)));
            _feedbackView->AddAttribute(record);
        }
    }
    if (added > 0) {
        _feedbackView->AddToAttributeMenu(CFSTR("Configure..."), 'TrQc');
        // When favourites exist, the active attribute is moved to one if it is not one already.
        _adjState.tapOnlyWhenInvalidState();
    }
    return 0;
}

void IDZephrinManager::updateFeedbackViewWithCurrentValue()
{
    if (_feedbackView)
        setWindowValue(std::int32_t(std::trunc(_adjState._activeAttrValue)));
}

FeedbackViewState IDZephrinManager::updateFeedbackViewState()
{
    updateFeedbackViewWithCurrentValue();
    if (!_adjState.isActiveAttrValid() || !_feedbackView)
        return kNotInitialized;
    const Tool& tool = gTools[_adjState._activeToolIndex];
    // The slider and arrows are enabled only when the selected items allow changing this
    // attribute.
    const bool editable
        = trl::IDPageItems(Selection().currentItems()).canModifyAttr(tool.id, tool.attrs[_adjState._activeAttrIndex].attrId);
    _feedbackView->IsEnabled(editable, Trelvo::Hudlet::kSlider);
    _feedbackView->IsEnabled(editable, Trelvo::Hudlet::kArrows);
    return editable ? kEditable : kNotEditable;
}

int IDZephrinManager::beginAttributeAdjustment()
{
    if (!_adjState.isActiveAttrValid())
        return -1;
    // Set before the bounds check; when that check fails, updateAttrWithScroll's abort clears it.
    _adjState._isAdjustingValue = true;
    if (setActiveAttrBounds(-1) != 0)
        return -1;
    // From here the helper's handler is installed; both end and abort remove it.
    _helper->installEndAdjustmentHandler();
    const Tool& tool = gTools[_adjState._activeToolIndex];
    const IDAttrId attr = tool.attrs[_adjState._activeAttrIndex].attrId;
    IDDynamicsManager& dynamics = IDDynamicsManager::instance();
    const int status = dynamics.beginDynamicSession(tool.id, attr, false);
    // The starting value is scaled ×100 for geometry scales, as readActiveValue does.
    if (status == 0)
        _adjState._activeAttrValue = dynamics.initialValue() * (IsScaleAttr(tool.id, attr) ? 100.0 : 1.0);
    return status;
}

int IDZephrinManager::endAttributeAdjustment()
{
    _helper->removeEndAdjustmentHandler();
    // Commits the session; abortAttributeAdjustment discards it instead and returns its status.
    IDDynamicsManager::instance().endDynamicSession();
    _adjState._isValueChanged = false;
    _adjState._isAdjustingValue = false;
    return 0;
}

int IDZephrinManager::abortAttributeAdjustment()
{
    _helper->removeEndAdjustmentHandler();
    const int status = IDDynamicsManager::instance().abortDynamicSession();
    _adjState._isValueChanged = false;
    _adjState._isAdjustingValue = false;
    return status;
}

}

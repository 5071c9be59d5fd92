/*
 * Tracks which tool and attribute of the gTools table the device adjusts, moves that choice
 * between favourite attributes, and holds and clamps the adjusted value. Tool and attribute are
 * kept as indices into gTools, while _availableToolsIndex is the tool's position in
 * IDComputeSelectionUtils' list of available tools; reset and select rebuild all three, and tap
 * walks them. The per-tool lastActiveAttrIndex entries in gTools are shared with the manager and
 * decide where reset lands. updateWithScroll and updateWithAbsolute act only while
 * _isAdjustingValue is set, and keep the value inside the attribute's min and max.
 */
#include "IDZephrinAdjustmentStatus.h"

#include "IDComputeSelectionUtils.h"

#include "standin/core.h"

#include <algorithm>
#include <cstdio>

namespace qvx {

namespace {

bool IsScaleAttr(IDToolId tool, IDAttrId attr)
{
    return tool == kCorvantIDGeometryTool && (attr == kCorvantIDGeometryXScale || attr == kCorvantIDGeometryYScale);
}

std::int16_t PositionInAvailable(std::int16_t toolIndex)
{
    const auto& available = IDComputeSelectionUtils::instance().availableToolIds();
    for (std::size_t i = 0; i < available.size(); ++i) {
        if (IDZephrinAdjustmentStatus::getToolIndex(available[i]) == toolIndex)
            return std::int16_t(i);
    }
    // Returns 0 when no available tool maps to toolIndex, the same result as the first position.
    return 0;
}

}

bool IDZephrinAdjustmentStatus::isActiveAttrValid() const
{
    return _activeToolIndex >= 0 && _activeToolIndex < std::int16_t(kTrelvoIDNumberOfSupportedTools)
        && _activeAttrIndex >= 0 && _activeAttrIndex < kTrelvoIDMaxAttributesPerTool;
}

std::int16_t IDZephrinAdjustmentStatus::getToolIndex(IDToolId tool)
{
    for (std::uint32_t i = 0; i < kTrelvoIDNumberOfSupportedTools; ++i) {
        if (gTools[i].id == tool)
            return std::int16_t(i);
    }
    // An id that is not in the table also gives 0, so it can't be told apart from the first entry.
    return 0;
}

std::int16_t IDZephrinAdjustmentStatus::getAttrIndex(IDToolId tool, IDAttrId attr)
{
    const Tool& entry = gTools[getToolIndex(tool)];
    // Bounded by both numAttributes and the array size; an unknown attribute gives 0.
    for (std::int16_t i = 0; i < entry.numAttributes && i < kTrelvoIDMaxAttributesPerTool; ++i) {
        if (entry.attrs[i].attrId == attr)
            return i;
    }
    return 0;
}

int IDZephrinAdjustmentStatus::numberOfAvailableAttrs() const
{
    const auto& available = IDComputeSelectionUtils::instance().availableToolIds();
    int count = 0;
    // Walking gTools rather than the available list counts a listed tool once, and sums every
    // attribute, favourite or not.
    for (const Tool& tool : gTools) {
        if (std::find(available.begin(), available.end(), tool.id) != available.end())
            count += tool.numAttributes;
    }
    return count;
}

void IDZephrinAdjustmentStatus::readActiveValue(IDToolId tool, IDAttrId attr)
{
    _activeAttrValue = IDComputeSelectionUtils::instance().getSelectionCurrentValue(tool, attr);
    // Geometry X/Y scales are held ×100: a selection value of 1.25 becomes 125.
    if (IsScaleAttr(tool, attr))
        _activeAttrValue *= 100.0;
}

void IDZephrinAdjustmentStatus::select(IDToolId tool, IDAttrId attr)
{
    _isAdjustingValue = false;
    _isValueChanged = false;
    setActiveToolAttrIndex(getToolIndex(tool), getAttrIndex(tool, attr));
    _availableToolsIndex = PositionInAvailable(_activeToolIndex);
    readActiveValue(tool, attr);
}

void IDZephrinAdjustmentStatus::reset()
{
    _isAdjustingValue = false;
    const auto& available = IDComputeSelectionUtils::instance().availableToolIds();
    if (available.empty()) {
        // With no tools, every index is -1, which makes tap return -1 at once and
        // isActiveAttrValid false.
        _activeAttrIndex = _activeToolIndex = _availableToolsIndex = -1;
        _isValueChanged = false;
        return;
    }
    const Tool& text = gTools[getToolIndex(kCorvantIDTextTool)];
    const Tool& geometry = gTools[getToolIndex(kCorvantIDGeometryTool)];
    const bool hasText = std::find(available.begin(), available.end(), kCorvantIDTextTool) != available.end();
    // With exactly two tools, text is chosen only if it remembers an attribute; with any other
    // count, only if it is available. Otherwise geometry is chosen. Example: text and geometry are
    // available and text's lastActiveAttrIndex is -1, so geometry is chosen.
    const bool chooseText = available.size() == 2 ? text.lastActiveAttrIndex != -1 : hasText;
    const Tool& chosen = chooseText ? text : geometry;
    _activeToolIndex = getToolIndex(chosen.id);
    // May be -1; tapOnlyWhenInvalidState below then moves it to a favourite.
    _activeAttrIndex = chosen.lastActiveAttrIndex;
    _availableToolsIndex = PositionInAvailable(_activeToolIndex);
    tapOnlyWhenInvalidState();
    _isValueChanged = false;
    // The value is read only when tap left a usable pair.
    if (isActiveAttrValid()) {
        const Tool& active = gTools[_activeToolIndex];
        readActiveValue(active.id, active.attrs[_activeAttrIndex].attrId);
    }
}

int IDZephrinAdjustmentStatus::tapOnlyWhenInvalidState()
{
    if (isActiveAttrValid() && gTools[_activeToolIndex].attrs[_activeAttrIndex].favorite)
        return 0;
    return tap();
}

// Looks for a favourite of the active tool in (from, last]; moves the active attribute there.
bool IDZephrinAdjustmentStatus::scanFavourite(std::int16_t from, std::int16_t last)
{
    if (_activeToolIndex < 0 || _activeToolIndex >= std::int16_t(kTrelvoIDNumberOfSupportedTools))
        return false;
    const Tool& tool = gTools[_activeToolIndex];
    last = std::min<std::int16_t>(last, std::int16_t(std::min<int>(tool.numAttributes, kTrelvoIDMaxAttributesPerTool) - 1));
    // Starting at from + 1 leaves from itself out, and from = -1 scans from 0. On no match
    // _activeAttrIndex is left as it was.
    for (std::int16_t i = std::int16_t(from + 1); i <= last; ++i) {
        if (i >= 0 && tool.attrs[i].favorite) {
            _activeAttrIndex = i;
            return true;
        }
    }
    return false;
}

int IDZephrinAdjustmentStatus::tap()
{
    if (_availableToolsIndex == -1)
        return -1;
    const std::int16_t startTool = _activeToolIndex;
    const std::int16_t startAttr = _activeAttrIndex;
    const std::int16_t startPosition = _availableToolsIndex;
    // Three tries, in order: a later favourite in the same tool, then the first favourite of the
    // next available tool (wrapping), then the start tool's favourites from 0 through startAttr.
    // Example: favourites A{0,2} and B{}, active A/2; the first two tries fail and the third lands
    // on A/0. Only one next tool is tried.
    if (scanFavourite(_activeAttrIndex, kTrelvoIDMaxAttributesPerTool - 1))
        return 0;
    const auto& available = IDComputeSelectionUtils::instance().availableToolIds();
    if (!available.empty()) {
        _availableToolsIndex = std::int16_t((_availableToolsIndex + 1) % std::int16_t(available.size()));
        _activeToolIndex = getToolIndex(available[std::size_t(_availableToolsIndex)]);
        _activeAttrIndex = -1;
        if (scanFavourite(-1, kTrelvoIDMaxAttributesPerTool - 1))
            return 0;
    }
    // The start tool and position come back before the wrap-around search.
    _activeToolIndex = startTool;
    _availableToolsIndex = startPosition;
    _activeAttrIndex = -1;
    if (scanFavourite(-1, startAttr))
        return 0;
    // Nothing was found, so the start attribute returns too and the state is as before.
    _activeAttrIndex = startAttr;
    return -1;
}

int IDZephrinAdjustmentStatus::setActiveToolAttrIndex(std::int16_t toolIndex, std::int16_t attrIndex)
{
    if (toolIndex < 0 || toolIndex >= std::int16_t(kTrelvoIDNumberOfSupportedTools) || attrIndex < 0
        || attrIndex >= kTrelvoIDMaxAttributesPerTool)
        return -1;
    const bool oldAttrValid = _activeAttrIndex >= 0 && _activeAttrIndex < kTrelvoIDMaxAttributesPerTool;
    // Leaving text for geometry while the pair is valid clears text's remembered attribute, so a
    // later reset with two tools picks geometry.
    if (_activeToolIndex == getToolIndex(kCorvantIDTextTool) && toolIndex == getToolIndex(kCorvantIDGeometryTool)
        && isActiveAttrValid())
        gTools[getToolIndex(kCorvantIDTextTool)].lastActiveAttrIndex = -1;
    _activeToolIndex = toolIndex;
    // The target tool remembers the previous active attribute index when that was in range;
    // otherwise it remembers the new attrIndex.
    gTools[toolIndex].lastActiveAttrIndex = oldAttrValid ? _activeAttrIndex : attrIndex;
    _activeAttrIndex = attrIndex;
    return 0;
}

int IDZephrinAdjustmentStatus::checkCanUpdate() const
{
    if (!_isAdjustingValue)
        return -1;
    if (!isActiveAttrValid()) {
        std::fprintf(stderr, "%s: [%d] Null attribute found while updating current value: state: %s\n", __func__,
            __LINE__, stringValue().c_str());
        return -1;
    }
    return 0;
}

void IDZephrinAdjustmentStatus::clampWithBeeps()
{
    const Attr& attr = gTools[_activeToolIndex].attrs[_activeAttrIndex];
    // Each side beeps when it clamps. Example: min 0, value 7 and delta -10 give -3, which is set
    // to 0 with one beep.
    if (_activeAttrValue < attr.minValue) {
        _activeAttrValue = attr.minValue;
        SysBeep(1);
    }
    if (_activeAttrValue > attr.maxValue) {
        _activeAttrValue = attr.maxValue;
        SysBeep(1);
    }
}

int IDZephrinAdjustmentStatus::updateWithScroll(std::int32_t delta)
{
    if (checkCanUpdate() != 0)
        return -1;
    _isValueChanged = true;
    _activeAttrValue += delta;
    _adjDirection = delta > 0 ? kInc : delta < 0 ? kDec : kNoMovement;
    clampWithBeeps();
    return 0;
}

int IDZephrinAdjustmentStatus::updateWithAbsolute(std::int32_t value)
{
    if (checkCanUpdate() != 0)
        return -1;
    _isValueChanged = true;
    // The direction compares the requested value with the old one, before clamping.
    _adjDirection = value > _activeAttrValue ? kInc : value < _activeAttrValue ? kDec : kNoMovement;
    _activeAttrValue = value;
    clampWithBeeps();
    return 0;
}

std::string IDZephrinAdjustmentStatus::stringValue() const
{
    // snprintf cuts the text at 1023 characters; the bools go through short to match %hd.
    char text[1024];
    std::snprintf(text, sizeof text,
        "{_isAdjustingValue=%hd; _isValueChanged=%hd; _activeAttrIndex=%hd; _activeToolIndex=%hd; "
        "_availableToolsIndex=%hd; _activeAttrValue=%f} gTools[0].lastActiveAttrIndex=%hd, "
        "gTools[1].lastActiveAttrIndex=%hd;",
        short(_isAdjustingValue), short(_isValueChanged), _activeAttrIndex, _activeToolIndex, _availableToolsIndex,
        _activeAttrValue, gTools[0].lastActiveAttrIndex, gTools[1].lastActiveAttrIndex);
    return text;
}

}

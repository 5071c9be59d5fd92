/*
 * Holds the adjusted option's state for one row of pstools: the row found for the host's toolbar
 * kind, the chosen option's index, its value and whether it changed. Values are clamped to the
 * option's range. Reads and writes go through PSUIBoss by the option's source, a bar field or a
 * panel field at a control index. IncrementAttributeValue sends brush diameters to the host at
 * once; other options wait for WriteAttributeValue.
 */
#include "ValueControl.h"

#include "BrushToolActivation.h"
#include "PSTools.h"
#include "PSUIBoss.h"
#include "PluginEdition.h"
#include "QvxUtils.h"

#include <algorithm>
#include <cstdio>

namespace trl {
namespace {
constexpr int kUnknownToolbar = 29;
enum Source { kBarField = 1, kPanelField = 2 };
enum Special { kNone = 0, kBrushDiameter = 1, kPanelHardness = 2, kPanelSpacing = 3 };
}

// Starts on the unknown toolbar's row, so a new control always has a row.
ValueControl::ValueControl() { setToolbarID(kUnknownToolbar); }

void ValueControl::setToolbarID(int toolbarKind)
{
    // A kind with no row falls back to the table's last row, and mToolbarKind then takes that
    // row's kind.
    mRow = kPSToolRows - 1;
    for (int row = 0; row < kPSToolRows; ++row) {
        if (pstools[row].toolbarKind == toolbarKind) {
            mRow = row;
            break;
        }
    }
    // Switching rows picks the first option at its minimum and drops any unwritten change.
    mActiveIndex = 0;
    mValue = pstools[mRow].attributes[0].minimum;
    mToolbarKind = pstools[mRow].toolbarKind;
    mValueWasChanged = false;
}

bool ValueControl::SyncToolbarID()
{
    // True only when the host's kind differs, after switching rows.
    const int recognised = PSUIBoss::Instance().GetToolbarID();
    if (recognised == mToolbarKind)
        return false;
    setToolbarID(recognised);
    return true;
}

int ValueControl::GetNumberOfAttributes() const { return pstools[mRow].attributeCount; }

const PSToolAttribute* ValueControl::Attribute(int index) const
{
    // Null for a negative index, an index at or past the row's count, or one beyond the table's
    // slots, so callers may pass any index.
    if (index < 0 || index >= GetNumberOfAttributes() || index >= kPSToolSlots)
        return nullptr;
    return &pstools[mRow].attributes[index];
}

void ValueControl::SetActiveAttributeIndex(int index)
{
    // An invalid index leaves the choice unchanged.
    if (Attribute(index))
        mActiveIndex = index;
}

void ValueControl::SetAttributeValue(int value)
{
    // The upper bound is raised to the minimum when a row's maximum lies below it, so std::clamp
    // never gets lo above hi; a range 5..3 pins every value to 5.
    mValue = std::clamp(value, GetAttributeMinValue(), std::max(GetAttributeMinValue(), GetAttributeMaxValue()));
}

void ValueControl::IncrementAttributeValue(int delta)
{
    SetAttributeValue(mValue + delta);
    const PSToolAttribute* attribute = Attribute(mActiveIndex);
    if (attribute && attribute->special == kBrushDiameter) {
        // With kDiameterWaitsForRefresh, ScrollValue ignores steps until the UI layer clears the
        // wait.
        if (edition::kDiameterWaitsForRefresh)
            PSUIBoss::Instance().SetWaitForRefresh(true);
        PlayeventDynamicSetMasterDiameter(mValue);
    }
    mValueWasChanged = true;
}

int ValueControl::GetAttributeMinValue(int index) const
{
    const PSToolAttribute* attribute = Attribute(index);
    // An invalid index gives 0, as for the maximum below.
    return attribute ? attribute->minimum : 0;
}

int ValueControl::GetAttributeMaxValue(int index) const
{
    const PSToolAttribute* attribute = Attribute(index);
    return attribute ? attribute->maximum : 0;
}

std::wstring ValueControl::GetAttributeName(int index) const
{
    const PSToolAttribute* attribute = Attribute(index);
    if (!attribute || !attribute->name)
        return {};
    // The tables' names are UTF-8, as every text that reaches a window.
    return qvx::conv_string_S2W(attribute->name);
}

bool ValueControl::AttributeRequiresForcedUpdate() const
{
    const PSToolAttribute* attribute = Attribute(mActiveIndex);
    // Bar fields and panel hardness or spacing count; a brush diameter in the panel does not.
    return attribute
        && (attribute->source == kBarField || attribute->special == kPanelHardness
            || attribute->special == kPanelSpacing);
}

double ValueControl::ReadAttributeValue()
{
    PSUIBoss& boss = PSUIBoss::Instance();
    // The value being written is already shown as the option's value: it must reach the host.
    boss.CompleteTimedWrite();
    // A pending timed write is completed and timed execution cancelled first, so the read sees the
    // written value.
    boss.CancelTimedExec();
    mValueWasChanged = false;
    const PSToolAttribute* attribute = Attribute(mActiveIndex);
    if (!attribute)
        return 0;
    if (attribute->source == kBarField)
        return boss.GetUpanValue(attribute->controlIndex);
    if (attribute->source == kPanelField)
        return boss.GetPopupUpanValue(attribute->controlIndex);
    // An unknown source gives 0, so showUI runs with no delay.
    return 0;
}

void ValueControl::WriteAttributeValue()
{
    mValueWasChanged = false;
    const PSToolAttribute* attribute = Attribute(mActiveIndex);
    if (!attribute)
        return;
    // 16 bytes hold any 32-bit int in decimal with its sign and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", mValue);
    PSUIBoss& boss = PSUIBoss::Instance();
    if (attribute->source == kBarField) {
        boss.CancelTimedExec();
        boss.SetUpanValue(attribute->controlIndex, text);
    } else if (attribute->source == kPanelField && attribute->special == kBrushDiameter) {
        // The diameter was already sent by IncrementAttributeValue, so only the toolbar is
        // redrawn.
        boss.RedrawToolbarWindow();
    } else if (attribute->source == kPanelField
        && (attribute->special == kPanelHardness || attribute->special == kPanelSpacing)) {
        boss.CancelTimedExec();
        boss.SetPopupUpanValue(attribute->controlIndex, text);
    }
}

bool ValueControl::AttributeValueWasChangedInPS()
{
    PSUIBoss& boss = PSUIBoss::Instance();
    // The toolbar's edit flag or mValueWasChangedInPS reports a change; only the toolbar flag is
    // cleared here.
    if (!boss.ToolbarWasEdited() && !mValueWasChangedInPS)
        return false;
    boss.SetToolbarWasEdited(false);
    return true;
}

CFStringRef ValueControl::CopyClipboardData() { return PSUIBoss::Instance().CopyClipboardData(); }

bool ValueControl::WaitingForRefresh() const { return PSUIBoss::Instance().WaitForRefresh(); }

}

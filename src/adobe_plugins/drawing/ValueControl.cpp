/*
 * Tracks which row of the option table pstools matches the selection's kind, which option in that
 * row is active, and that option's value, clamped to its range. Options whose special code is 4 to
 * 8 are bound to the selection. Reads pull the value from SelectedArt, and each increment writes
 * it back at once and marks the window as waiting for the host's refresh.
 */
#include "ValueControl.h"

#include "ILTools.h"
#include "ILUIBoss.h"
#include "SelectedArt.h"
#include "QvxUtils.h"

#include <algorithm>

namespace trl {
namespace {
// Special codes of table options. Codes 4 to 7 map onto SelectedArt's bound indexes 0 to 3 by
// subtracting kCentreX, and 8 is opacity.
enum Special { kCentreX = 4, kCentreY = 5, kWidth = 6, kHeight = 7, kOpacity = 8 };
}

ValueControl::ValueControl() { setToolbarID(kNothingSelectedToolbar); }

void ValueControl::setToolbarID(int toolbarKind)
{
    // Falls back to the last row when no row has the kind. The value starts at the first option's
    // minimum, and any earlier change mark is dropped.
    mRow = kILToolRows - 1;
    for (int row = 0; row < kILToolRows; ++row) {
        if (pstools[row].toolbarKind == toolbarKind) {
            mRow = row;
            break;
        }
    }
    mActiveIndex = 0;
    mValue = pstools[mRow].attributes[0].minimum;
    mToolbarKind = pstools[mRow].toolbarKind;
    mValueWasChanged = false;
}

bool ValueControl::SyncToolbarID()
{
    const int kind = SelectedArt::Instance().GetToolbarID();
    if (kind == mToolbarKind)
        return false;
    setToolbarID(kind);
    return true;
}

int ValueControl::GetNumberOfAttributes() const { return pstools[mRow].attributeCount; }

const ILToolAttribute* ValueControl::Attribute(int index) const
{
    if (index < 0 || index >= GetNumberOfAttributes() || index >= kILToolSlots)
        return nullptr;
    return &pstools[mRow].attributes[index];
}

void ValueControl::SetActiveAttributeIndex(int index)
{
    if (Attribute(index))
        mActiveIndex = index;
}

void ValueControl::SetAttributeValue(float value)
{
    // The upper bound is raised to the minimum when a table gives a maximum below it, since
    // std::clamp requires lo <= hi. With a range of 0 to 100, 130 becomes 100.
    mValue = std::clamp(value, GetAttributeMinValue(), std::max(GetAttributeMinValue(), GetAttributeMaxValue()));
}

void ValueControl::IncrementAttributeValue(float delta)
{
    SetAttributeValue(mValue + delta);
    ILUIBoss::Instance().SetWaitForRefresh(true);
    WriteAttributeValue();
    mValueWasChanged = true;
}

float ValueControl::GetAttributeMinValue(int index) const
{
    const ILToolAttribute* attribute = Attribute(index);
    return attribute ? attribute->minimum : 0;
}

float ValueControl::GetAttributeMaxValue(int index) const
{
    const ILToolAttribute* attribute = Attribute(index);
    return attribute ? attribute->maximum : 0;
}

std::wstring ValueControl::GetAttributeName(int index) const
{
    const ILToolAttribute* attribute = Attribute(index);
    if (!attribute || !attribute->name)
        return {};
    // The tables' names are UTF-8, as every text that reaches a window.
    return qvx::conv_string_S2W(attribute->name);
}

double ValueControl::ReadAttributeValue()
{
    const ILToolAttribute* attribute = Attribute(mActiveIndex);
    SelectedArt& selection = SelectedArt::Instance();
    // Options outside codes 4 to 8, and an active index outside the row, keep their current value.
    // A bound value is clamped into the option's range as it is read.
    if (attribute && attribute->special >= kCentreX && attribute->special <= kHeight)
        SetAttributeValue(selection.GetArtBoundsValue(attribute->special - kCentreX));
    else if (attribute && attribute->special == kOpacity)
        SetAttributeValue(selection.GetArtOpacity());
    mValueWasChanged = false;
    return 0;
}

void ValueControl::WriteAttributeValue()
{
    const ILToolAttribute* attribute = Attribute(mActiveIndex);
    SelectedArt& selection = SelectedArt::Instance();
    // The clamped mValue is what reaches the selection, so a write never goes past the option's
    // range.
    if (attribute && attribute->special >= kCentreX && attribute->special <= kHeight)
        selection.SetArtBoundsValue(attribute->special - kCentreX, mValue);
    else if (attribute && attribute->special == kOpacity)
        selection.SetArtOpacity(mValue);
    mValueWasChanged = false;
}

bool ValueControl::WaitingForRefresh() const { return ILUIBoss::Instance().WaitForRefresh(); }

}

#pragma once
// The current position in the tool-option table: options-bar kind, active option and its value,
// with reads and writes turned into options-bar automation or, for the brush diameter, a host
// action. Main thread only.

#include "standin/cf.h"

#include <string>

namespace trl {

struct PSToolAttribute;

class ValueControl {
public:
    ValueControl();
    virtual ~ValueControl() = default;

    // Selects the first row of that kind, or the last (empty) row when none has it.
    void setToolbarID(int toolbarKind);
    int GetToolbarID() const { return mToolbarKind; }
    // Takes over the automation's recognised kind when it differs; true then.
    bool SyncToolbarID();

    int GetNumberOfAttributes() const;
    int GetActiveAttributeIndex() const { return mActiveIndex; }
    void SetActiveAttributeIndex(int index);
    int GetAttributeValue() const { return mValue; }
    void SetAttributeValue(int value);
    void IncrementAttributeValue(int delta);
    int GetAttributeMinValue() const { return GetAttributeMinValue(mActiveIndex); }
    int GetAttributeMaxValue() const { return GetAttributeMaxValue(mActiveIndex); }
    int GetAttributeMinValue(int index) const;
    int GetAttributeMaxValue(int index) const;
    std::wstring GetAttributeName(int index) const;
    bool AttributeRequiresForcedUpdate() const;

    // Starts reading the active option; the seconds after which its text is on the clipboard.
    double ReadAttributeValue();
    void WriteAttributeValue();

    bool AttributeValueWasChangedInPS();
    void SetAttributeValueWasChangedInPS(bool changed) { mValueWasChangedInPS = changed; }
    bool AttributeValueWasChanged() const { return mValueWasChanged; }
    bool InValueAdjustment() const { return mInValueAdjustment; }
    void SetInValueAdjustment(bool adjusting) { mInValueAdjustment = adjusting; }

    CFStringRef CopyClipboardData();
    bool WaitingForRefresh() const;

private:
    const PSToolAttribute* Attribute(int index) const;

    int mToolbarKind = 0;
    int mActiveIndex = 0;
    int mRow = 0;
    int mValue = 0;
    bool mInValueAdjustment = false;
    bool mValueWasChanged = false;
    bool mValueWasChangedInPS = false;
};

}

#pragma once
// The current position in the selection's option table: kind (selection or none), active option
// and its value, read from and written to the selected objects at once. Main thread only.

#include <string>

namespace trl {

struct ILToolAttribute;

class ValueControl {
public:
    ValueControl();
    virtual ~ValueControl() = default;

    // Selects the first row of that kind, or the last (empty) row when none has it.
    void setToolbarID(int toolbarKind);
    int GetToolbarID() const { return mToolbarKind; }
    // Takes over the selection's kind when it differs; true then.
    bool SyncToolbarID();

    int GetNumberOfAttributes() const;
    int GetActiveAttributeIndex() const { return mActiveIndex; }
    void SetActiveAttributeIndex(int index);
    float GetAttributeValue() const { return mValue; }
    void SetAttributeValue(float value);
    // Applied to the selection at once; the host's redraw is awaited.
    void IncrementAttributeValue(float delta);
    float GetAttributeMinValue() const { return GetAttributeMinValue(mActiveIndex); }
    float GetAttributeMaxValue() const { return GetAttributeMaxValue(mActiveIndex); }
    float GetAttributeMinValue(int index) const;
    float GetAttributeMaxValue(int index) const;
    std::wstring GetAttributeName(int index) const;

    // Reads the active option from the selection; the value is there at once (0 seconds).
    double ReadAttributeValue();
    void WriteAttributeValue();

    bool AttributeValueWasChanged() const { return mValueWasChanged; }
    bool InValueAdjustment() const { return mInValueAdjustment; }
    void SetInValueAdjustment(bool adjusting) { mInValueAdjustment = adjusting; }
    bool WaitingForRefresh() const;

private:
    const ILToolAttribute* Attribute(int index) const;

    int mToolbarKind = 0;
    int mActiveIndex = 0;
    int mRow = 0;
    float mValue = 0;
    bool mInValueAdjustment = false;
    bool mValueWasChanged = false;
};

}

#pragma once
// Which tool and attribute the device adjusts, the attribute's value and the last step's direction.

#include "IDAttributeTable.h"

#include <cstdint>
#include <string>

namespace qvx {

class IDZephrinAdjustmentStatus {
public:
    virtual ~IDZephrinAdjustmentStatus() = default;

    void select(IDToolId tool, IDAttrId attr);
    void reset();
    // 0 moved to the next favourite, -1 nothing to move to.
    int tap();
    int tapOnlyWhenInvalidState();
    int setActiveToolAttrIndex(std::int16_t toolIndex, std::int16_t attrIndex);
    static std::int16_t getToolIndex(IDToolId tool);
    static std::int16_t getAttrIndex(IDToolId tool, IDAttrId attr);
    int numberOfAvailableAttrs() const;
    int updateWithScroll(std::int32_t delta);
    int updateWithAbsolute(std::int32_t value);
    std::string stringValue() const;

    bool isActiveAttrValid() const;

    bool _isAdjustingValue = false;
    bool _isValueChanged = false;
    std::int16_t _activeAttrIndex = 0;
    std::int16_t _activeToolIndex = 0;
    std::int16_t _availableToolsIndex = 0;
    double _activeAttrValue = 0.0;
    ModificationDirection _adjDirection = kNoMovement;

private:
    bool scanFavourite(std::int16_t from, std::int16_t last);
    void readActiveValue(IDToolId tool, IDAttrId attr);
    int checkCanUpdate() const;
    void clampWithBeeps();
};

}

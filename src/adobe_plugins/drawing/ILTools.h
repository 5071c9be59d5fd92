#pragma once
// What the value window offers for the selection: its position, size and opacity, with ranges.

#include <cstdint>

namespace trl {

struct ILToolAttribute {
    const char* name;
    float minimum;
    float maximum;
    float increment;
    std::int16_t controlIndex;
    std::int16_t source;
    std::int16_t special; // 4 to 7: centre x, centre y, width, height of the bounds; 8 opacity
};

struct ILToolRecord {
    std::int16_t attributeCount;
    std::int16_t toolbarKind;
    ILToolAttribute attributes[5];
};

inline constexpr int kILToolRows = 25;
inline constexpr int kILToolSlots = 5;
inline constexpr int kSelectionToolbar = 1;
inline constexpr int kNothingSelectedToolbar = 20;
extern const ILToolRecord pstools[kILToolRows];

}

#pragma once
// The tool options the value window offers for each recognised options bar, with their ranges and
// where each is read and written.

#include <cstdint>

namespace trl {

struct PSToolAttribute {
    const char* name;
    std::int16_t minimum;
    std::int16_t maximum;
    std::int16_t increment;
    std::int16_t controlIndex; // 1-based among the window's 'upan' controls
    std::int16_t source;       // 1 a field of the options bar, 2 a field of the brush panel
    std::int16_t special;      // 1 brush diameter by a host action, 2 and 3 through the brush panel
};

struct PSToolRecord {
    std::int16_t attributeCount;
    std::int16_t toolbarKind;
    PSToolAttribute attributes[5];
};

inline constexpr int kPSToolRows = 35;
inline constexpr int kPSToolSlots = 5;
extern const PSToolRecord pstools[kPSToolRows];

}

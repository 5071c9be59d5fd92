#include "ILTools.h"

namespace trl {
namespace {

constexpr ILToolAttribute Selection(const char* name, float minimum, float maximum, std::int16_t special)
{
    return {name, minimum, maximum, 1, 0, 0, special};
}

}

// Rows past the second are empty: an unknown kind selects the last of them.
const ILToolRecord pstools[kILToolRows] {
    {5, kSelectionToolbar,
        {Selection("X Value", -16384, 16384, 4), Selection("Y Value", -16384, 16384, 5), Selection("W Value", 0, 16384, 6),
            Selection("H Value", 0, 16384, 7), Selection("Opacity", 0, 100, 8)}},
    {1, kNothingSelectedToolbar, {{" ", 0, 0, 0, 0, 0, 0}, {}, {}, {}, {}}},
};

}

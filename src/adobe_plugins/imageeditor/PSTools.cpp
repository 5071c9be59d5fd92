/*
 * Holds the constant table of options offered for each options-bar kind, built at compile time
 * from shared entries. Each row gives how many of its five slots are used, the bar kind, and the
 * options in slot order. Unused slots and the trailing rows are zero-filled.
 */
#include "PSTools.h"

namespace trl {
namespace {

constexpr PSToolAttribute Bar(const char* name, std::int16_t minimum, std::int16_t maximum, std::int16_t control)
{
    // A plain options-bar field: step 1, source 1 and no special handling. For example,
    // Bar("Flow", 1, 100, 2) is the second control, ranging from 1 to 100.
    return {name, minimum, maximum, 1, control, 1, 0};
}

// The diameter, hardness and spacing entries use source 2 and specials 1, 2 and 3, which the plain
// Bar entries never do.
constexpr PSToolAttribute kMasterDiameter {"Master Diameter", 1, 2500, 1, 1, 2, 1};
constexpr PSToolAttribute kDiameter {"Diameter", 1, 2500, 1, 1, 2, 1};
constexpr PSToolAttribute kHardness {"Hardness", 0, 100, 1, 2, 2, 2};
constexpr PSToolAttribute kSpacing {"Spacing", 1, 1000, 1, 3, 2, 3};

constexpr PSToolRecord PaintRow(std::int16_t kind)
{
    // Four options fill slots 0 to 3 and slot 4 stays empty, matching the count of 4.
    return {4, kind, {kMasterDiameter, kHardness, Bar("Opacity", 1, 100, 1), Bar("Flow", 1, 100, 2), {}}};
}

constexpr PSToolRecord BrushAndOne(std::int16_t kind, PSToolAttribute option)
{
    return {3, kind, {kMasterDiameter, kHardness, option, {}, {}}};
}

constexpr PSToolRecord DiameterRow(std::int16_t kind)
{
    return {3, kind, {kDiameter, kHardness, kSpacing, {}, {}}};
}

constexpr PSToolRecord DiameterAndTolerance(std::int16_t kind)
{
    return {4, kind, {kDiameter, kHardness, kSpacing, Bar("Tolerance", 1, 100, 1), {}}};
}

}

// Each of the 26 filled rows has an attributeCount equal to its non-empty slots. The remaining 9
// of the 35 rows have count 0 and kind 0.
const PSToolRecord pstools[kPSToolRows] {
    PaintRow(1),
    PaintRow(2),
    PaintRow(3),
    PaintRow(4),
    PaintRow(5),
    {5, 7, {kMasterDiameter, kHardness, Bar("Opacity", 1, 100, 1), Bar("Area", 0, 500, 2), Bar("Tolerance", 0, 100, 3)}},
    {1, 8, {Bar("Feather", 0, 250, 1), {}, {}, {}, {}}},
    {4, 9, {Bar("Feather", 0, 250, 1), Bar("Width", 1, 256, 2), Bar("Edge Contrast", 1, 100, 3), Bar("Frequency", 0, 100, 4), {}}},
    {2, 11, {Bar("Opacity", 1, 100, 1), Bar("Tolerance", 0, 255, 2), {}, {}, {}}},
    DiameterRow(13),
    DiameterRow(14),
    DiameterAndTolerance(15),
    {2, 16, {Bar("Pupil Size", 1, 100, 1), Bar("Darken Amount", 0, 100, 2), {}, {}, {}}},
    {2, 17, {Bar("Tolerance", 0, 255, 1), Bar("Opacity", 1, 100, 2), {}, {}, {}}},
    BrushAndOne(18, Bar("Opacity", 1, 100, 1)),
    DiameterAndTolerance(19),
    {1, 20, {Bar("Opacity", 1, 100, 1), {}, {}, {}, {}}},
    BrushAndOne(21, Bar("Strength", 1, 100, 1)),
    BrushAndOne(22, Bar("Strength", 1, 100, 1)),
    BrushAndOne(23, Bar("Strength", 1, 100, 1)),
    BrushAndOne(24, Bar("Flow", 1, 100, 1)),
    BrushAndOne(25, Bar("Exposure", 1, 100, 1)),
    BrushAndOne(26, Bar("Exposure", 1, 100, 1)),
    {1, 27, {Bar("Feather", 0, 250, 1), {}, {}, {}, {}}},
    {1, 28, {Bar("Tolerance", 0, 255, 1), {}, {}, {}, {}}},
    {1, 29, {{" ", 0, 0, 0, 0, 0, 0}, {}, {}, {}, {}}},
    {}, {}, {}, {}, {}, {}, {}, {}, {},
};

}

/*
 * Fills the per-tool attribute table. Geometry sits at index 0 and text at index 1, matching their
 * IDToolId values. Each row gives a shown name, id, minimum, maximum, increment and favourite
 * flag, and every row here has increment 1 and favourite 1. The rows after numAttributes (9 and 8)
 * are zero-initialised and unused. Geometry's last active index starts at 0 and text's at -1.
 */
#include "IDAttributeTable.h"

// X and Y range over ±kTrelvoDefaultAbsMaxPBPos (±600). The text rows are not in id order: X glyph
// scale (26) comes before Y (24).
Tool gTools[kTrelvoIDNumberOfSupportedTools] = {
    { 9, kCorvantIDGeometryTool, 0,
        {
            { "Geom: X", kCorvantIDGeometryXPos, -kTrelvoDefaultAbsMaxPBPos, kTrelvoDefaultAbsMaxPBPos, 1, 1 },
            { "Geom: Y", kCorvantIDGeometryYPos, -kTrelvoDefaultAbsMaxPBPos, kTrelvoDefaultAbsMaxPBPos, 1, 1 },
            { "Geom: Width (pt)", kCorvantIDGeometryWidth, 1, 5600, 1, 1 },
            { "Geom: Height (pt)", kCorvantIDGeometryHeight, 1, 5500, 1, 1 },
            { "Geom: X scale %", kCorvantIDGeometryXScale, 1, 1000, 1, 1 },
            { "Geom: Y scale %", kCorvantIDGeometryYScale, 1, 1000, 1, 1 },
            { "Geom: Rotation", kCorvantIDGeometryRotation, -180, 180, 1, 1 },
            { "Geom: Shear", kCorvantIDGeometryShear, -89, 89, 1, 1 },
            { "Geom: Stroke (pt)", kCorvantIDGeometryStroke, 0, 800, 1, 1 },
        } },
    { 8, kCorvantIDTextTool, -1,
        {
            { "Text: Point Size", kCorvantIDTextAttrPointSize, 0.1, 1296, 1, 1 },
            { "Text: Leading (pt)", kCorvantIDTextAttrLeading, 0, 5000, 1, 1 },
            { "Text: Word Space", kCorvantIDTextAttrWordSpace, -1000, 10000, 1, 1 },
            { "Text: Tracking", kCorvantIDTextAttrTracking, -1000, 10000, 1, 1 },
            { "Text: X Glyph Scale %", kCorvantIDTextAttrXGlyphScale, 1, 1000, 1, 1 },
            { "Text: Y Glyph Scale %", kCorvantIDTextAttrYGlyphScale, 1, 1000, 1, 1 },
            { "Text: Baseline Shift (pt)", kCorvantIDTextAttrBaselineShift, -5000, 5000, 1, 1 },
            { "Text: Skew Angle", kCorvantIDTextAttrSkewAngle, -85, 85, 1, 1 },
        } },
};

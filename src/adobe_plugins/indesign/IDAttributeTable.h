/*
 * Declares the adjustable tools and attributes, the row types and the global table that
 * IDAttributeTable.cpp fills. A Tool holds a fixed array of up to 20 Attr rows, of which the first
 * numAttributes are in use. Attribute ids group by tool: geometry from 0 to 9, text from 20 to 27.
 * Code elsewhere compares a tool's or attribute's id against these enums to decide how a value is
 * read or applied.
 */
#pragma once
// The attributes the plug-in can adjust, per tool, with their ranges and the user's favourites.

#include <cstdint>

enum IDToolId : std::int32_t {
    kCorvantIDGeometryTool = 0,
    kCorvantIDTextTool = 1,
};

// Length and TestAttr have no row in gTools. Length can still be read through
// getCurrValueForGeomAttr.
enum IDAttrId : std::int32_t {
    kCorvantIDUndefined = -1,
    kCorvantIDGeometryXPos = 0,
    kCorvantIDGeometryYPos = 1,
    kCorvantIDGeometryWidth = 2,
    kCorvantIDGeometryHeight = 3,
    kCorvantIDGeometryLength = 4,
    kCorvantIDGeometryXScale = 5,
    kCorvantIDGeometryYScale = 6,
    kCorvantIDGeometryRotation = 7,
    kCorvantIDGeometryShear = 8,
    kCorvantIDGeometryStroke = 9,
    kCorvantIDTextAttrPointSize = 20,
    kCorvantIDTextAttrLeading = 21,
    kCorvantIDTextAttrWordSpace = 22,
    kCorvantIDTextAttrTracking = 23,
    kCorvantIDTextAttrYGlyphScale = 24,
    kCorvantIDTextAttrBaselineShift = 25,
    kCorvantIDTextAttrXGlyphScale = 26,
    kCorvantIDTextAttrSkewAngle = 27,
    kCorvantIDGeometryTestAttr = 999,
};

// modifyGeometry stores the direction that first left the spread bounds and refuses further steps
// in that same direction.
enum ModificationDirection : std::int32_t {
    kNoMovement = 0,
    kInc = 1,
    kDec = 2,
    kIgnoreModificationDir = 3,
};

// One adjustable attribute; the limits are doubles, so a minimum can be fractional, like the point
// size's 0.1.
struct Attr {
    const char* name;
    IDAttrId attrId;
    double minValue;
    double maxValue;
    double increment;
    std::uint8_t favorite;
};

// A fixed capacity per tool; adding rows beyond 20 needs this raised.
inline constexpr int kTrelvoIDMaxAttributesPerTool = 20;

// The number of rows in use, the tool's id, the last active row index, then the rows.
struct Tool {
    std::int16_t numAttributes;
    IDToolId id;
    std::int16_t lastActiveAttrIndex;
    Attr attrs[kTrelvoIDMaxAttributesPerTool];
};

inline constexpr std::uint32_t kTrelvoIDNumberOfSupportedTools = 2;
// Half the width of the X and Y position range in the table.
inline constexpr double kTrelvoDefaultAbsMaxPBPos = 600.0;

// Indexed by tool index, which equals the IDToolId.
extern Tool gTools[kTrelvoIDNumberOfSupportedTools];

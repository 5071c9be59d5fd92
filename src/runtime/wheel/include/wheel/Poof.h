#pragma once
// The short poof shown where an item is dragged off the wheel.

#include <standin/core.h>

// Blocks for about a third of a second; shows nothing when "ToolbarPoof.png" is missing.
void DoPoofAnnimation(Point point);

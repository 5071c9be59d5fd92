#pragma once
// Values read back from the host.

#include "standin/suitehost/suites.h"

namespace qvx {
// The value a tool's property had before a value stream; fixed at 10.
double GetPreviousValueFromPS(DescriptorClassID tool, DescriptorKeyID property, DescriptorUnitID unit);
// A property of the host's target brush ("masterDiameter") in its own unit; false when the host
// cannot tell it.
bool GetBrushPropertyFromPS(const char* propertyStringID, DescriptorUnitID* unit, double* value);
}

#pragma once
// Properties of the host's target brush as 'setd' events.

#include "standin/suitehost/suites.h"

SPErr PlayeventDynamicSetProperty(const char* propertyStringID, DescriptorUnitID unit, double value);
SPErr PlayeventDynamicSetMasterDiameter(double diameter);

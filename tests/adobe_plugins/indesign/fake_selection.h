#pragma once
// The selection as the tests want it: which tools are available and the value every attribute has.

#include "IDAttributeTable.h"

#include <vector>

namespace fake_selection {

void SetAvailableTools(std::vector<IDToolId> tools);
void SetValue(double value);

}

#pragma once
// What the current selection offers: the tools that can act on it and an attribute's value.

#include "IDAttributeTable.h"

#include <vector>

namespace qvx {

class IDComputeSelectionUtils {
public:
    virtual ~IDComputeSelectionUtils() = default;
    static IDComputeSelectionUtils& instance();

    // Geometry before text when both are present.
    const std::vector<IDToolId>& availableToolIds();
    double getSelectionCurrentValue(IDToolId tool, IDAttrId attr);
};

}

/*
 * Serves the selection utility's singleton, tool list and current value from two file-level
 * globals, so tests choose through SetAvailableTools and SetValue what availableToolIds and
 * getSelectionCurrentValue return.
 */
#include "fake_selection.h"

#include "IDComputeSelectionUtils.h"

namespace {

std::vector<IDToolId> g_available;
double g_value = 0;

}

void fake_selection::SetAvailableTools(std::vector<IDToolId> tools) { g_available = std::move(tools); }
void fake_selection::SetValue(double value) { g_value = value; }

qvx::IDComputeSelectionUtils& qvx::IDComputeSelectionUtils::instance()
{
    static IDComputeSelectionUtils utils;
    return utils;
}

const std::vector<IDToolId>& qvx::IDComputeSelectionUtils::availableToolIds() { return g_available; }
// The tool and attribute are ignored: every query gets the one value last set, 0 until SetValue is
// called.
double qvx::IDComputeSelectionUtils::getSelectionCurrentValue(IDToolId, IDAttrId) { return g_value; }

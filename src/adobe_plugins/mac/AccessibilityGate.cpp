#include "AccessibilityGate.h"

#include "standin/ax.h"

namespace trl::plugin_seam {

// Stands in for the background program's check until it is shared: the same answer, without
// opening the preferences or alerting the user.
int VerifyAccessibilityAPIEnabled() { return AXAPIEnabled() ? 0 : -1; }

}

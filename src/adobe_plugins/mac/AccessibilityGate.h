#pragma once
// The start-up check for access for assistive devices, as the plug-ins see it: 0 when enabled,
// -1 when not.

namespace trl::plugin_seam {
int VerifyAccessibilityAPIEnabled();
}

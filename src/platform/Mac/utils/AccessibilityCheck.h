#pragma once
// The start-up check that access for assistive devices is on.

namespace trl {

// 0 when access for assistive devices is on. Otherwise opens the Universal Access preferences,
// alerts the user and answers -1; throws PPx 'cfnr' when the Universal Access pane is missing.
int VerifyAccessibilityAPIEnabled();
// The start-up configuration check: the assistive-access check's result.
int VerifyConfiguration();

}

#pragma once
// What navigation asks of the plug-in's value adjustment; each plug-in defines these in its own
// value-adjustment unit.

namespace trl {

// Toggles the adjustment; whether it is now on.
bool AdjustStaticValue();
// Moves the value by step × scale; a zero step starts the delayed write-back.
void ScrollValue(int step, int scale);
// Re-reads the value when the host changed it.
void UpdateFeedbackUI();

}

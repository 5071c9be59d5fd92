#pragma once
// The wall clock behind CFAbsoluteTimeGetCurrent and NSDate.

namespace standin {

// Seconds since 1970-01-01 UTC: the system's, unless a test makes the wall clock follow the
// virtual clock (switched on if needed). It then starts at the system's date and moves only as the
// virtual clock is advanced, until the virtual clock is switched off.
double WallClockNow();
void WallClockFollowsVirtual(bool on);

}

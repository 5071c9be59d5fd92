#pragma once
// Gestalt: only the system version, in its BCD form (0x1049 for 10.4.9 by default). Tests set
// another version to run the code paths of an older system.

#include "standin/core.h"

inline constexpr OSType gestaltSystemVersion = 'sysv';
inline constexpr OSErr gestaltUndefSelectorErr = -5551;

// Any other selector answers gestaltUndefSelectorErr.
OSErr Gestalt(OSType selector, SInt32* response);

namespace standin {

inline constexpr SInt32 kDefaultSystemVersion = 0x1049;
void SetSystemVersion(SInt32 bcdVersion);

}

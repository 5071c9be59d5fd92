#pragma once
// The system's mouse-tracking parameters. Only the sticky one ('stic') is known: the time the
// pointer has to rest before a held press counts as a hover, 0.5 seconds unless a test sets it;
// its distance is 0. Other selectors answer paramErr.

#include "standin/toolkit/types.h"

inline constexpr OSType kMouseParamsSticky = 'stic';

OSStatus HIMouseTrackingGetParameters(OSType selector, EventTime* outTime, HISize* outDistance);

namespace standin::toolkit {

inline constexpr EventTime kDefaultStickyHoverTime = 0.5;
void SetStickyHoverTime(EventTime seconds);

}

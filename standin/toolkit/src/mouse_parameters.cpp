/*
 * Answers the sticky-parameter query from one process-wide atomic hover time that
 * SetStickyHoverTime replaces; any other selector fails with paramErr, and the reported distance
 * is always zero.
 */
#include "standin/toolkit/mouse_parameters.h"

#include <atomic>

namespace {

std::atomic<EventTime> g_stickyHoverTime { standin::toolkit::kDefaultStickyHoverTime };

}

OSStatus HIMouseTrackingGetParameters(OSType selector, EventTime* outTime, HISize* outDistance)
{
    if (selector != kMouseParamsSticky)
        return paramErr;
    if (outTime)
        *outTime = g_stickyHoverTime;
    if (outDistance)
        *outDistance = CGSizeMake(0, 0);
    return noErr;
}

namespace standin::toolkit {

void SetStickyHoverTime(EventTime seconds) { g_stickyHoverTime = seconds; }

}

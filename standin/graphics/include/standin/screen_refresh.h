#pragma once
// Screen-refresh call-backs: called on the main loop after windows have redrawn, with the redrawn
// rectangles in global coordinates. The toolkit reports its redraws here (never while screen
// updates are disabled); tests may also fire rectangles.

#include "standin/graphics.h"

#include <vector>

using CGError = SInt32;
using CGRectCount = UInt32;
using CGScreenRefreshCallback = void (*)(CGRectCount count, const CGRect* rects, void* userParameter);

enum : CGError {
    kCGErrorSuccess = 0,
    kCGErrorFailure = 1000,
    kCGErrorIllegalArgument = 1001,
};

// One registration per call-back and context; registering it again changes nothing.
CGError CGRegisterScreenRefreshCallback(CGScreenRefreshCallback callback, void* userParameter);
void CGUnregisterScreenRefreshCallback(CGScreenRefreshCallback callback, void* userParameter);

namespace standin::graphics {

// Calls every registered call-back with the rectangles, at once, oldest registration first.
void FireScreenRefresh(const std::vector<CGRect>& rects);
std::size_t ScreenRefreshCallbackCount();

}

/*
 * Creates frameless windows from the simple window definition, returning null instead of an error
 * code on failure.
 */
#include "QvxWindowUtils.h"

namespace qvx {

WindowRef CreateOverlayWindow(WindowAttributes attributes, Rect bounds, WindowClass windowClass)
{
    WindowDefSpec definition{};
    definition.defType = kWindowDefProcID;
    definition.u.procID = kWindowSimpleProc;
    WindowRef window = nullptr;
    if (CreateCustomWindow(&definition, windowClass, attributes, &bounds, &window) != noErr)
        return nullptr;
    return window;
}

}

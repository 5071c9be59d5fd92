#pragma once
// Finds the page item a text frame belongs to. Unrelated to the device helper program.

#include "standin/pagelayout.h"

class TrelvoHelper {
public:
    // The graphic frame holding the text frame, or the main spline of text on a path;
    // kInvalidUID when there is none.
    static UID FindAssociatedGraphicFrame(InterfacePtr<ITextFrame>& textFrame);
};

#pragma once
// The plug-in's own selection suite, reached through the host's abstract selection.

#include "standin/pagelayout.h"

class ITrelvoSuite : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0xC2D00 };
    virtual bool16 CanGetGeomXYBounds() = 0;
    // 0 success.
    virtual ErrorCode GetGeomXYBounds(PMRect& outBounds) = 0;
    // -1 no text selection.
    virtual int64 GetTextSelectionLength() = 0;
    // -1.0 not available.
    virtual PMReal GetTextLeading() = 0;
};

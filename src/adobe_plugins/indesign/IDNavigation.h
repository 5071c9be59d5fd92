#pragma once
// Device pan and zoom of the front layout view, gated by the screen-refresh monitor.

#include "standin/pagelayout.h"

namespace qvx {

class IDZoomer {
public:
    static IDZoomer& instance();
    virtual ~IDZoomer() = default;

    // 0 done or dropped, 1 no front view, -1 the host's command or view missing, else its status.
    int zoomWithDelta(short delta);
    double getCurrentZoom();
    PMPoint getZoomCenter();

    double _zoomValue = 1.0;
};

class IDPanner {
public:
    static IDPanner& instance();
    virtual ~IDPanner() = default;

    // 0 done or dropped, 1 no front view, -1 no view control.
    int panWithDelta(short dx, short dy);
};

}

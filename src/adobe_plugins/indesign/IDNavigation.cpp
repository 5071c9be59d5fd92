/*
 * Turns device deltas into zoom and scroll of the front layout view. Both paths need an active
 * view and drop small moves, then pass the ScreenRefreshMonitor gate. While a refresh is still
 * awaited, a move arms becomeUnstuck and is dropped; otherwise the gate is shut before the host
 * command is issued. Zoom is kept within 0.05 to 40. It is centred near the mouse only when the
 * selection offers no tool.
 */
#include "IDNavigation.h"

#include "IDComputeSelectionUtils.h"
#include "ScreenRefreshMonitor.h"

#include <standin/toolkit.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qvx {

namespace {

constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 40.0;
constexpr double kBoundSlack = 1e-8;

bool HasActiveFrontView()
{
    InterfacePtr<ISession> session(QueryHostSession());
    InterfacePtr<IActiveContext> context(session.get(), IActiveContext::kDefaultIID);
    return context && context->GetContextView();
}

InterfacePtr<ILayoutViewControl> FrontLayoutControl()
{
    Utils<ILayoutUIUtils> layout;
    if (!layout)
        return InterfacePtr<ILayoutViewControl>();
    InterfacePtr<IPMUnknown> control(layout->QueryFrontLayoutControl());
    return InterfacePtr<ILayoutViewControl>(control.get(), ILayoutViewControl::kDefaultIID);
}

// Smaller zooms get larger divisors, so one delta moves a low zoom less. At zoom 1.0 a delta of
// 140 gives 140/1400 = 0.1, and the minus sign makes that -0.1.
double ZoomDivisor(double zoom)
{
    if (zoom < 0.3)
        return 4400;
    if (zoom < 1.3)
        return 1400;
    if (zoom < 3.0)
        return 600;
    if (zoom < 10.0)
        return 200;
    return 70;
}

}

IDZoomer& IDZoomer::instance()
{
    static IDZoomer zoomer;
    return zoomer;
}

int IDZoomer::zoomWithDelta(short delta)
{
    if (!HasActiveFrontView())
        return 1;
    _zoomValue = getCurrentZoom();
    const double change = -(delta / ZoomDivisor(_zoomValue));
    // Tiny changes are dropped: a delta of 1 at zoom 0.2 gives 1/4400 ≈ 0.00023.
    if (std::fabs(change) < 0.001)
        return 0;
    _zoomValue += change;
    // Values within 1e-8 beyond a bound are left as they are; anything further is clamped to the
    // bound.
    if (_zoomValue < kMinZoom - kBoundSlack)
        _zoomValue = kMinZoom;
    if (_zoomValue > kMaxZoom + kBoundSlack)
        _zoomValue = kMaxZoom;

    ScreenRefreshMonitor& gate = ScreenRefreshMonitor::instance();
    if (gate._waitForRefresh) {
        // The redraw may never land in the front window: like a pan, arm the reset so that the
        // gate cannot stay shut for good.
        gate.becomeUnstuck();
        return 0;
    }
    // While the gate is getting unstuck, zooms are dropped without shutting it again.
    if (gate._gettingUnstuck)
        return 0;
    gate._waitForRefresh = true;

    PMPoint centre;
    bool16 useCentre = 0;
    // With tools available, useCentre stays 0 and the zoom keeps the default centre.
    if (IDComputeSelectionUtils::instance().refreshAvailableToolIds().empty()) {
        centre = getZoomCenter();
        useCentre = 1;
    }
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kZoomCmdBoss));
    InterfacePtr<IZoomCmdData> data(command.get(), IZoomCmdData::kDefaultIID);
    Utils<ILayoutUIUtils> layout;
    InterfacePtr<ILayoutControlData> view(layout ? layout->QueryFrontLayoutData() : nullptr);
    if (!command || !data || !view)
        return -1;
    data->Set(view.get(), _zoomValue, centre, useCentre, 1);
    return CmdUtils::ProcessCommand(command.get());
}

double IDZoomer::getCurrentZoom()
{
    InterfacePtr<ILayoutViewControl> control = FrontLayoutControl();
    return control ? control->GetZoomFactor() : _zoomValue;
}

// Starts from the view's centre point. When the mouse lies inside the front window's content, the
// centre is offset by the mouse's distance from the content's middle, divided by 33 across and 12
// down. Content 800 wide with the mouse at x 600 gives (600-400)/33 = 6.
PMPoint IDZoomer::getZoomCenter()
{
    InterfacePtr<ILayoutViewControl> control = FrontLayoutControl();
    if (!control)
        return {};
    Point mouse {};
    MouseTrackingResult result = 0;
    TrackMouseLocationWithOptions(nullptr, 1, 0, &mouse, nullptr, &result);
    Rect content {};
    if (WindowRef front = FrontNonFloatingWindow())
        GetWindowBounds(front, kWindowContentRgn, &content);
    PMPoint centre = control->GetCenterPoint();
    if (mouse.h >= content.left && mouse.h < content.right && mouse.v >= content.top && mouse.v < content.bottom) {
        // Integer arithmetic, truncating toward zero, as the device's motion units expect.
        centre.x += ((mouse.h - content.left) - (content.right - content.left) / 2) / 33;
        centre.y += ((mouse.v - content.top) - (content.bottom - content.top) / 2) / 12;
    }
    return centre;
}

IDPanner& IDPanner::instance()
{
    static IDPanner panner;
    return panner;
}

int IDPanner::panWithDelta(short dx, short dy)
{
    if (!HasActiveFrontView())
        return 1;
    // Deltas are halved with truncation, and moves whose larger half is under 10 are dropped. For
    // example, dx 19 gives 9 and is dropped.
    const int hx = dx / 2;
    const int hy = dy / 2;
    const int m = std::max(std::abs(hx), std::abs(hy));
    if (m < 10)
        return 0;
    InterfacePtr<ILayoutViewControl> control = FrontLayoutControl();
    const double zoom = control ? control->GetZoomFactor() : IDZoomer::instance()._zoomValue;
    // Moves too small for the zoom are also dropped: m=12 at zoom 25 gives 0.48.
    if (m / zoom < 0.6)
        return 0;

    ScreenRefreshMonitor& gate = ScreenRefreshMonitor::instance();
    if (gate._waitForRefresh) {
        gate.becomeUnstuck();
        return 0;
    }
    gate._waitForRefresh = true;
    if (!control)
        return -1;
    // The scroll is divided by the zoom, so one delta covers less of the document as zoom grows.
    control->ScrollBy(hx / zoom, hy / zoom, 1, 0);
    return 0;
}

}

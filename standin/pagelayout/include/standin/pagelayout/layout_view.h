#pragma once
// The layout view: a layout window's control (scroll, centre, zoom factor), the zoom command and
// the session's active context with its front view. Redraws after a view or item change come
// after a delay a test sets and reach the screen-refresh call-backs.

#include "standin/pagelayout/commands.h"
#include "standin/pagelayout/object_model.h"

#include <optional>
#include <string>
#include <vector>

// A layout window's view control.
class ILayoutViewControl : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x612 };
    // operation 12: scrolls by (dx, dy) in pasteboard units.
    virtual void ScrollBy(PMReal dx, PMReal dy, bool16 redraw, bool16 animate) = 0;
    // operation 15: the point of the pasteboard shown at the view's centre.
    virtual PMPoint GetCenterPoint() const = 0;
    // operation 18
    virtual PMReal GetZoomFactor() const = 0;
};

// The zoom command's data (class kZoomCmdBoss).
class IZoomCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x61D };
    // operation 3: the view (a layout window's control data), the new factor, the centre and
    // whether to use it, and the host's mode.
    virtual void Set(IPMUnknown* view, PMReal zoom, PMPoint centre, bool16 useCentre, int32 mode) = 0;
};

inline constexpr ClassID kZoomCmdBoss { 0x647 };

// The session's active context (ours, on the session boss).
class IActiveContext : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0E0 };
    // The front layout window's view (not reference-added); null without one.
    virtual IPMUnknown* GetContextView() const = 0;
};

namespace standin::pagelayout {

// A scroll of a layout view or a redraw of a layout window, at its clock time in seconds.
struct ViewEvent {
    std::string kind; // "scroll" or "redraw"
    double at = 0;
};

class View {
public:
    // Seconds between a view or item change and the window's redraw; negative: no redraws.
    static void SetRedrawDelay(double seconds);
    static double RedrawDelay();
    // A zoom factor (1.0 is 100%); the title shows it rounded to whole per cent.
    static bool SetZoomFactor(int32 doc, int32 number, PMReal factor);
    static std::optional<PMReal> ZoomFactor(int32 doc, int32 number);
    // Redraws scheduled and done since the model's reset.
    static int32 RedrawCount();
    // The scrolls and redraws since the model's reset, in order.
    static const std::vector<ViewEvent>& Events();
};

}

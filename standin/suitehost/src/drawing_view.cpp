// The drawing application's document window: the view follows its scroll bars when a thumb press
// is released, and the wheel scrolls or zooms over the document area.
#include "drawing_view.h"
#include "scroll_bars.h"

#include "standin/events.h"
#include "standin/suitehost/host_drawing.h"
#include "standin/toolkit.h"
#include "standin/toolkit/scroll_bar.h"

#include <algorithm>
#include <iterator>

namespace standin::suitehost {

namespace {

// QuickDraw order of top, left, bottom, right: a window 800 wide and 600 tall.
constexpr Rect kWindowBounds {120, 100, 720, 900};
constexpr WindowAttributes kAttributes = kWindowCloseBoxAttribute | kWindowHorizontalZoomAttribute
    | kWindowVerticalZoomAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute;
// Modifier bits tested in the wheel event's modifiers; option is checked before command, so option
// with command still zooms.
constexpr UInt32 kCommandKey = 256;
constexpr UInt32 kOptionKey = 2048;
constexpr EventParamName kPluginMarker = 'TXmD';

// Records one thumb press from mouse-down to mouse-up; a null bar means no press is in progress.
struct Press {
    ControlRef bar = nullptr;
    SInt32 startValue = 0;
    Point start {};
};

// bars[0] is the horizontal bar and bars[1] the vertical one. position holds each bar's value as
// of the last Follow, so it lags the bar during a drag.
struct DrawingView {
    WindowRef window = nullptr;
    ControlRef bars[2] {};
    SInt32 position[2] {};
    int zoomSteps = 0;
    Press press;
    std::vector<std::string> events;
};

// One shared instance; TearDownDrawingWindow resets it to defaults.
DrawingView& View()
{
    static DrawingView view;
    return view;
}

Rect Content()
{
    Rect bounds {};
    if (View().window)
        GetWindowBounds(View().window, kWindowContentRgn, &bounds);
    return bounds;
}

// Half-open test: with left 0 and right 10, h 10 is outside.
bool Inside(Point where, const Rect& rect)
{
    return where.h >= rect.left && where.h < rect.right && where.v >= rect.top && where.v < rect.bottom;
}

std::string PointText(Point where) { return std::to_string(where.h) + "," + std::to_string(where.v); }

// Notes which optional parameters came with the event, so the events log shows whether 'ctrl' and
// the marker were present.
std::string Marks(EventRef event)
{
    std::string text;
    ControlRef control = nullptr;
    if (GetEventParameter(event, kEventParamControlRef, typeControlRef, nullptr, sizeof control, nullptr, &control) == noErr)
        text += " ctrl";
    UInt32 marker = 0;
    if (GetEventParameter(event, kPluginMarker, typeUInt32, nullptr, sizeof marker, nullptr, &marker) == noErr)
        text += " TXmD";
    return text;
}

// A press carrying one of the window's scroll bars as 'ctrl' is a press on that bar's thumb.
ControlRef PressedBar(EventRef event, Point where)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamControlRef, typeControlRef, nullptr, sizeof control, nullptr, &control);
    // A 'ctrl' parameter naming some other control does not count. The code falls back to
    // hit-testing the thumbs at the mouse location.
    for (ControlRef bar : View().bars)
        if (control && control == bar)
            return bar;
    return detail::ThumbAt(View().window, View().bars, where);
}

// The view follows the bar only when its value changed, so an unchanged value causes no redraw.
void Follow(int axis)
{
    DrawingView& view = View();
    const SInt32 value = GetControl32BitValue(view.bars[axis]);
    if (value == view.position[axis])
        return;
    view.position[axis] = value;
    detail::RedrawDrawingDocument();
}

// Every mouse event is logged before it is handled. A drag sets the bar from the press's start
// value plus the pixel offset since the press, for example pressing at v 200 and dragging to v 230
// passes 30. The view follows only on mouse-up.
OSStatus Mouse(EventHandlerCallRef, EventRef event, void*)
{
    DrawingView& view = View();
    Point where {};
    if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) != noErr)
        return eventNotHandledErr;
    const EventKind kind = GetEventKind(event);
    const char* name = kind == kEventMouseDown ? "down " : kind == kEventMouseUp ? "up " : "dragged ";
    view.events.push_back(name + PointText(where) + Marks(event));
    if (kind == kEventMouseDown) {
        ControlRef bar = PressedBar(event, where);
        if (!bar)
            return eventNotHandledErr;
        view.press = {bar, GetControl32BitValue(bar), where};
        return noErr;
    }
    // Drags and releases that did not start on a thumb are passed on unhandled.
    if (!view.press.bar)
        return eventNotHandledErr;
    const bool horizontal = toolkit::IsHorizontalScrollBar(view.press.bar);
    const SInt32 pixels = horizontal ? where.h - view.press.start.h : where.v - view.press.start.v;
    SetControl32BitValue(view.press.bar, toolkit::DraggedScrollBarValue(view.press.bar, view.press.startValue, pixels));
    if (kind == kEventMouseUp) {
        Follow(horizontal ? 0 : 1);
        view.press = {};
    }
    return noErr;
}

// Events outside the document area, or with zero delta, are logged but not handled. Option changes
// the zoom by one step per event, whatever the delta's size. Otherwise the value moves against the
// delta and is clamped: value 10 with delta 3 gives 7, and value 1 with delta 3 gives the minimum.
OSStatus Wheel(EventHandlerCallRef, EventRef event, void*)
{
    DrawingView& view = View();
    const detail::WheelInput wheel = detail::ReadWheel(event);
    const auto& [where, modifiers, axis, delta] = wheel;
    view.events.push_back(detail::WheelText(wheel) + Marks(event));
    if (!Inside(where, DrawingDocumentArea()) || delta == 0)
        return eventNotHandledErr;
    if (modifiers & kOptionKey) {
        view.zoomSteps += delta > 0 ? 1 : -1;
        detail::RedrawDrawingDocument();
        return noErr;
    }
    const int bar = (modifiers & kCommandKey) ? 0 : 1;
    ControlRef control = view.bars[bar];
    SetControl32BitValue(control, std::clamp(GetControl32BitValue(control) - delta, GetControl32BitMinimum(control),
        GetControl32BitMaximum(control)));
    Follow(bar);
    return noErr;
}

}

namespace detail {

void RedrawDrawingDocument()
{
    DrawingView& view = View();
    if (!view.window)
        return;
    const Rect content = Content();
    const Rect area = DrawingDocumentArea();
    // Converts the document area from global to window-local coordinates by subtracting the
    // content origin. With content at top 120, left 100, the area's top-left becomes 0,0.
    const Rect local {SInt16(area.top - content.top), SInt16(area.left - content.left), SInt16(area.bottom - content.top),
        SInt16(area.right - content.left)};
    InvalWindowRect(view.window, &local);
}

void TearDownDrawingWindow()
{
    DrawingView& view = View();
    if (view.window)
        DisposeWindow(view.window);
    // Resetting the whole view clears the bars, positions, zoom and events, so SetUpDrawingWindow
    // can build a fresh window.
    view = DrawingView {};
}

}

void SetUpDrawingWindow()
{
    DrawingView& view = View();
    // Calling this again while the window exists does nothing.
    if (view.window)
        return;
    CreateNewWindow(kDocumentWindowClass, kAttributes, &kWindowBounds, &view.window);
    SetWindowTitleWithCFString(view.window, CFSTR("Untitled-1 @ 100% (CMYK/Preview)"));
    // The bars exist before the handlers are installed, so PressedBar can match them from the
    // first event.
    detail::AddDocumentScrollBars(view.window, view.bars);
    static const EventTypeSpec mouse[] {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseDragged},
        {kEventClassMouse, kEventMouseUp}};
    InstallEventHandler(GetWindowEventTarget(view.window), Mouse, std::size(mouse), mouse, nullptr, nullptr);
    static const EventTypeSpec wheel {kEventClassMouse, kEventMouseWheelMoved};
    InstallEventHandler(GetWindowEventTarget(view.window), Wheel, 1, &wheel, nullptr, nullptr);
    ShowWindow(view.window);
    SelectWindow(view.window);
}

WindowRef DrawingWindow() { return View().window; }
// Numbered from 1: 1 is the horizontal bar, 2 the vertical, and any other number gives null.
ControlRef DrawingScrollBar(int n) { return n == 1 || n == 2 ? View().bars[n - 1] : nullptr; }

// The content area minus one scroll-bar thickness on the right and at the bottom, where the bars
// sit.
Rect DrawingDocumentArea()
{
    Rect area = Content();
    area.right = SInt16(area.right - toolkit::kScrollBarThickness);
    area.bottom = SInt16(area.bottom - toolkit::kScrollBarThickness);
    return area;
}

// Same numbering as DrawingScrollBar; any other number gives 0.
SInt32 DrawingViewPosition(int n) { return n == 1 || n == 2 ? View().position[n - 1] : 0; }
int DrawingZoomSteps() { return View().zoomSteps; }
const std::vector<std::string>& DrawingEvents() { return View().events; }
void ClearDrawingEvents() { View().events.clear(); }

}

#pragma once
// A person's presses on a shown window: at a window point, released where it was pressed, a
// double-click, and the point where a list draws a cell; keys typed to the window and field that have the focus.

#include <standin/input_routing.h>
#include <standin/toolkit.h>

#include <gtest/gtest.h>

#include <string>

namespace configtest {

// The press arrives as mouse input: the mouse-down reaches the handlers of the application and of
// the window under the point (the one in front there) before it becomes a click.
inline void PressAtWindowPoint(WindowRef window, HIPoint point)
{
    Rect bounds {};
    GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
    const Point global { SInt16(bounds.top + point.y), SInt16(bounds.left + point.x) };
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseUp, global } });
    standin::toolkit::PressAtPoint(global);
    standin::toolkit::ClearMouseSteps();
}

// A person's double-click at a window point: a press, then a press of two clicks.
inline void DoubleClickAtWindowPoint(WindowRef window, HIPoint point)
{
    Rect bounds {};
    GetWindowBounds(window, kWindowGlobalPortRgn, &bounds);
    const Point global { SInt16(bounds.top + point.y), SInt16(bounds.left + point.x) };
    for (const UInt32 clicks : { 1u, 2u }) {
        standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseUp, global } });
        standin::toolkit::PressAtPoint(global, 0, clicks);
        standin::toolkit::ClearMouseSteps();
    }
}

// Where `list` draws the item's cell, `dx` into it, half way down, in its window's coordinates.
inline HIPoint CellPointInWindow(ControlRef list, DataBrowserItemID item, DataBrowserPropertyID column, CGFloat dx)
{
    Rect cell {};
    EXPECT_EQ(GetDataBrowserItemPartBounds(list, item, column, 0, &cell), noErr);
    HIPoint point = CGPointMake(cell.left + dx, (cell.top + cell.bottom) / 2.0);
    HIViewConvertPoint(&point, list, nullptr);
    return point;
}

// Each character's key pressed and let go, as the keyboard reports it, then handled: what reaches
// the focused field is the character ('\b' deletes, '\r' is Return).
inline void TypeKeys(const std::string& text)
{
    for (const char character : text) {
        const UInt32 code = character == '\r' ? 36 : character == '\b' ? 51 : 0xFFFF;
        for (const EventKind kind : { EventKind(kEventRawKeyDown), EventKind(kEventRawKeyUp) })
            ASSERT_EQ(standin::events::PostUserInput(standin::events::KeyInput { kind, code, character }), noErr);
    }
    standin::events::RunUntilIdle();
}

}

/*
 * Builds the document windows' two scroll bars, hit-tests their thumbs and turns mouse-wheel
 * events into a record and a log line. AddDocumentScrollBars fills a two-slot array, horizontal
 * bar first and vertical second, which ThumbAt later searches. Bar frames are in the window's
 * content coordinates while ThumbAt takes global points, so it shifts each thumb by the content's
 * top-left.
 */
#include "scroll_bars.h"

#include "standin/toolkit.h"
#include "standin/toolkit/scroll_bar.h"

namespace standin::suitehost::detail {

namespace {

ControlRef NewScrollBar(WindowRef window, const HIRect& frame)
{
    ControlRef bar = toolkit::NewView(window, ControlKind {kControlKindSignatureApple, kControlKindScrollBar}, frame);
    SetControl32BitMinimum(bar, 0);
    // The maximum is measured on the bar just created at its final frame, so a longer bar gets a
    // larger range.
    SetControl32BitMaximum(bar, toolkit::ScrollBarThumbTravel(bar));
    SetControl32BitValue(bar, 0);
    return bar;
}

}

void AddDocumentScrollBars(WindowRef window, ControlRef (&bars)[2])
{
    Rect content {};
    GetWindowBounds(window, kWindowContentRgn, &content);
    const CGFloat width = content.right - content.left;
    const CGFloat height = content.bottom - content.top;
    const CGFloat thickness = toolkit::kScrollBarThickness;
    // For an 800 by 600 content and thickness t, the horizontal bar spans x 0 to 800−t at y 600−t
    // and the vertical one spans y 0 to 600−t at x 800−t.
    bars[0] = NewScrollBar(window, CGRectMake(0, height - thickness, width - thickness, thickness));
    bars[1] = NewScrollBar(window, CGRectMake(width - thickness, 0, thickness, height - thickness));
}

ControlRef ThumbAt(WindowRef window, const ControlRef (&bars)[2], Point where)
{
    Rect content {};
    GetWindowBounds(window, kWindowContentRgn, &content);
    for (ControlRef bar : bars) {
        // A null slot is skipped, so a partly filled array can be passed.
        if (!bar)
            continue;
        const Rect thumb = toolkit::ScrollBarThumbBounds(bar);
        // Half-open test: a point exactly on the thumb's right or bottom edge misses.
        if (where.h >= thumb.left + content.left && where.h < thumb.right + content.left
            && where.v >= thumb.top + content.top && where.v < thumb.bottom + content.top)
            return bar;
    }
    return nullptr;
}

WheelInput ReadWheel(EventRef event)
{
    WheelInput wheel;
    // No result is checked, so each field holds whatever its call left there, starting from
    // WheelInput's defaults.
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof wheel.where, nullptr, &wheel.where);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof wheel.modifiers, nullptr, &wheel.modifiers);
    GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof wheel.axis, nullptr, &wheel.axis);
    GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof wheel.delta, nullptr, &wheel.delta);
    return wheel;
}

std::string WheelText(const WheelInput& wheel)
{
    return "wheel " + std::to_string(wheel.where.h) + "," + std::to_string(wheel.where.v) + " axis "
        + std::to_string(wheel.axis) + " delta " + std::to_string(wheel.delta) + " mods " + std::to_string(wheel.modifiers);
}

}

/*
 * Lays out a tab view's strip from the titles of its page subviews and draws and hit-tests that
 * strip. Each page with a non-empty title gets a tab as wide as its label at the small system
 * font's fixed character width plus padding, and the row is centred over the view. TabAt and
 * DrawTabStrip both recompute the layout through TabStrip on every call, so a renamed page shows
 * at once. Tab numbers count from one over titled pages only, which is how the view's value
 * selects a tab. A click handler installed when the view is made passes clicks to the shared
 * control tracking.
 */
#include "internal.h"

#include "standin/toolkit/tab_view.h"
#include "standin/toolkit/theme.h"

using namespace standin::toolkit::detail;

namespace {

constexpr CGFloat kTabPadding = 20;

// A dead or disposed view, or a view of any other kind, is not treated as a tab view.
bool IsTabView(ControlRef view) { return IsLiveControl(view) && view->kind.kind == kControlKindTabs; }

// The tab view's own click handling, reached last: the standard tracking of its tabs, so that a
// handler installed later may pass the click on with CallNextEventHandler.
OSStatus ClickTabView(EventHandlerCallRef, EventRef event, void* data)
{
    // The handler's user data is the tab view itself, as passed at installation.
    auto* tabs = static_cast<ControlRef>(data);
    HIPoint global {};
    // Without a mouse location the click is left to other handlers.
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global) != noErr)
        return eventNotHandledErr;
    UInt32 modifiers = 0;
    // A missing modifiers parameter leaves the modifiers at zero.
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    // QuickDraw's Point takes the vertical coordinate first, so y comes before x.
    HandleControlClick(tabs, Point { SInt16(global.y), SInt16(global.x) }, modifiers, nullptr);
    return noErr;
}

}

namespace standin::toolkit {

std::vector<TabPlace> TabStrip(ControlRef tabs)
{
    std::vector<TabPlace> places;
    if (!IsTabView(tabs))
        return places;
    CGFloat total = 0;
    for (ControlRef page : tabs->children) {
        // An untitled page gets no tab and no number, so the pages that follow move down one
        // place.
        if (!page->text || CFStringGetLength(page->text) == 0)
            continue;
        TabPlace place;
        place.label = TextOf(page->text);
        // For example, "Sound" with a character width of 7 gives 5 × 7 + 20 = 55 points.
        const CGFloat width = CGFloat(place.label.size() * ThemeCharWidth(kThemeSmallSystemFont)) + kTabPadding;
        place.frame = CGRectMake(total, 0, width, kTabStripHeight);
        total += width;
        places.push_back(std::move(place));
    }
    // The tabs sit centred over the pages.
    const CGFloat left = std::max<CGFloat>(0, (tabs->frame.size.width - total) / 2);
    for (TabPlace& place : places)
        place.frame.origin.x += left;
    return places;
}

ControlPartCode TabAt(ControlRef tabs, CGPoint local)
{
    // Part codes are the 1-based position in TabStrip's list. Zero (no part) means the point lies
    // between or outside the tabs.
    const auto places = TabStrip(tabs);
    for (std::size_t index = 0; index < places.size(); ++index)
        if (CGRectContainsPoint(places[index].frame, local))
            return ControlPartCode(index + 1);
    return kControlNoPart;
}

}

namespace standin::toolkit::detail {

void InstallTabViewClick(ControlRef tabs)
{
    static const EventTypeSpec click { kEventClassControl, kEventControlClick };
    // The handler keeps the raw tab view pointer without a reference of its own. It is installed
    // on the view's own target, which is stripped of handlers when the view is disposed.
    InstallEventHandler(tabs->target.get(), ClickTabView, 1, &click, tabs, nullptr);
}

void DrawTabStrip(ControlRef tabs, CGContextRef context)
{
    const auto places = standin::toolkit::TabStrip(tabs);
    if (places.empty())
        return;
    // A disabled view, or a view in an inactive state, draws inactive text. Only a disabled view
    // also halves the stroke alpha.
    const ThemeDrawState state = IsControlEnabled(tabs) && tabs->active ? kThemeStateActive : kThemeStateInactive;
    const CGFloat alpha = IsControlEnabled(tabs) ? 1.0 : 0.5;
    // The pages' box under the strip, then each tab, the chosen one lighter and joined to the box.
    CGContextSetRGBStrokeColor(context, 0.55, 0.55, 0.55, alpha);
    // The half-point offsets put one-point strokes on whole pixels. The box starts halfway down
    // the strip, so the tabs overlap its top edge.
    CGContextStrokeRect(context, CGRectMake(0.5, kTabStripHeight / 2 + 0.5, tabs->frame.size.width - 1,
        tabs->frame.size.height - kTabStripHeight / 2 - 1));
    for (std::size_t index = 0; index < places.size(); ++index) {
        // The view's value holds the chosen tab's 1-based number among titled pages, the same
        // numbering TabAt returns.
        const bool chosen = std::intptr_t(index + 1) == tabs->value;
        const CGRect tab = CGRectInset(places[index].frame, 0.5, 0.5);
        const CGFloat grey = chosen ? 0.98 : 0.82;
        CGContextSetRGBFillColor(context, grey, grey, grey, 1);
        CGContextFillRect(context, tab);
        CGContextSetRGBStrokeColor(context, 0.45, 0.45, 0.45, alpha);
        CGContextStrokeRect(context, tab);
        // Through the theme's text box, so that the labels are counted with every text drawn.
        const CGRect frame = places[index].frame;
        // QuickDraw Rect order is top, left, bottom, right.
        const Rect box { SInt16(frame.origin.y), SInt16(frame.origin.x), SInt16(frame.origin.y + frame.size.height),
            SInt16(frame.origin.x + frame.size.width) };
        CFStringRef label = MakeString(places[index].label);
        DrawThemeTextBox(label, kThemeSmallSystemFont, state, false, &box, teCenter, context);
        CFRelease(label);
    }
}

}

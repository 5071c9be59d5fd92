#pragma once
// Tab views ('tabs'): their sub-views are the pages, and each page with a title is a tab, labelled
// with it, in order; the tabs sit centred in a strip along the top edge. The value is the chosen
// tab (1-based). A click on a tab chooses it and sends the tab view's command, like any control's
// hit; the view's own click handling is reached last, so an owner's handler of 'cntl' 13 can pass
// the click on to it. Pages without titles (as Cocoa forms use them) give no strip.

#include "standin/toolkit/views.h"

#include <string>
#include <vector>

namespace standin::toolkit {

inline constexpr CGFloat kTabStripHeight = 24;

struct TabPlace {
    std::u16string label;
    CGRect frame; // in the tab view's coordinates
};
std::vector<TabPlace> TabStrip(ControlRef tabs);
// The tab (1-based) under a point in the tab view's coordinates, or kControlNoPart.
ControlPartCode TabAt(ControlRef tabs, CGPoint local);

}

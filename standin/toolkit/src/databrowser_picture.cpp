/*
 * Draws a list-view data browser with Core Graphics: background, optional alternating stripes,
 * selection highlight, each column's cell, disclosure triangles and the column header, plus an
 * optional grey frame. Standard cells are drawn from a BrowserItemData that the item-data callback
 * fills for that item and property. Custom cells go to DrawCustomCell. Callbacks can dispose of
 * the control, so DrawListBody checks that it is still live after each cell and each triangle, and
 * stops if not. Colours are packed integers read by FillArgb: red in bits 16 to 23, green in 8 to
 * 15, blue in 0 to 7, always opaque.
 */
#include "internal.h"

#include "standin/toolkit/databrowser_picture.h"

#include <algorithm>

using namespace standin::toolkit::detail;

namespace {

// A Rect of top 10, left 20, bottom 30, right 60 becomes origin (20,10), size 40 by 20.
CGRect FromQD(const Rect& r) { return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top); }

ThemeDrawState StateOf(ControlRef browser)
{
    // Drawn as active only when the control is both enabled and active.
    return IsControlEnabled(browser) && IsControlActive(browser) ? kThemeStateActive : kThemeStateInactive;
}

void DrawText(CGContextRef context, CFStringRef text, ThemeDrawState state, const CGRect& box)
{
    // Null text or a box with no width draws nothing.
    if (!text || box.size.width <= 0)
        return;
    // TruncateThemeText edits in place, so it works on a mutable copy that is released below.
    CFMutableStringRef shown = CFStringCreateMutableCopy(nullptr, 0, text);
    TruncateThemeText(shown, kThemeViewsFont, state, SInt16(box.size.width), truncEnd, nullptr);
    const int height = standin::toolkit::ThemeLineHeight(kThemeViewsFont);
    // Centred vertically: a 20-point box with a 14-point line starts the text 3 points down.
    DrawTextAt(context, TextOf(shown), kThemeViewsFont, state,
        CGRectMake(box.origin.x, box.origin.y + (box.size.height - height) / 2, box.size.width, height), teFlushDefault,
        false);
    CFRelease(shown);
}

// An icon upright in a square at the left of the box; answers the square's side.
CGFloat DrawIconAtLeft(CGContextRef context, IconRef icon, const CGRect& box)
{
    // The square's side is the smaller dimension, so a 100 by 16 box gives a 16-point square. The
    // side is returned even when the icon has no image, so text beside it still leaves room.
    const CGFloat side = std::min(box.size.width, box.size.height);
    if (CGImageRef image = standin::icons::ImageOf(icon)) {
        const CGRect square = CGRectMake(box.origin.x, box.origin.y + box.size.height - side, side, side);
        HIViewDrawCGImage(context, &square, image);
    }
    return side;
}

// A cell of a standard type, drawn from what the row puts in item data.
void DrawStandardCell(ControlRef browser, CGContextRef context, DataBrowserItemID item,
    const DataBrowserPropertyDesc& property, const CGRect& cell)
{
    standin::toolkit::BrowserItemData data;
    // A fresh record for every cell; if the callback fails, the cell stays blank.
    if (standin::toolkit::BrowserAskItemData(browser, item, property.propertyID, &data, false) != noErr)
        return;
    const ThemeDrawState state = StateOf(browser);
    // Two points of padding on the left and right only.
    const CGRect inner = CGRectInset(cell, 2, 0);
    switch (property.propertyType) {
    case kDataBrowserTextType:
        DrawText(context, data.text, state, inner);
        break;
    case kDataBrowserIconType:
        DrawIconAtLeft(context, data.icon, inner);
        break;
    case kDataBrowserIconAndTextType: {
        const CGFloat side = DrawIconAtLeft(context, data.icon, inner);
        // Text begins 5 points past the icon: with inner x 2 and side 16 it starts at 23 and loses
        // 21 points of width.
        DrawText(context, data.text, state, CGRectMake(inner.origin.x + side + 5, inner.origin.y,
            inner.size.width - side - 5, inner.size.height));
        break;
    }
    case kDataBrowserCheckboxType: {
        HIThemeButtonDrawInfo info {};
        info.state = state;
        info.kind = kThemeCheckBox;
        // The check box shows data.button, not data.boolean.
        info.value = data.button;
        HIThemeDrawButton(&inner, &info, context, kHIThemeOrientationNormal, nullptr);
        break;
    }
    case kDataBrowserPopupMenuType: {
        CFStringRef text = nullptr;
        // The item index is data.value, and the text stops 12 points short of the right edge to
        // leave room for the arrow.
        if (data.menu && CopyMenuItemTextAsCFString(data.menu, MenuItemIndex(data.value), &text) == noErr && text) {
            DrawText(context, text, state, CGRectMake(inner.origin.x, inner.origin.y, inner.size.width - 12,
                inner.size.height));
            CFRelease(text);
        }
        // The arrow is a 7 by 4 block 9 points in from the right, centred vertically.
        FillArgb(context, standin::toolkit::kListPopUpArrowColour,
            CGRectMake(inner.origin.x + inner.size.width - 9, inner.origin.y + inner.size.height / 2 - 2, 7, 4));
        break;
    }
    default:
        break;
    }
}

// Titles are truncated to the column width less 8 and drawn 4 points in. A separator is drawn at
// each column's right edge, and a line runs along the header's bottom.
void DrawHeader(ControlRef browser, CGContextRef context, const BrowserState& state)
{
    const CGFloat height = state.headerHeight;
    FillArgb(context, standin::toolkit::kListHeaderColour, CGRectMake(0, 0, browser->frame.size.width, height));
    FillArgb(context, standin::toolkit::kListHeaderLineColour, CGRectMake(0, height - 1, browser->frame.size.width, 1));
    // Columns shift left by the horizontal scroll, so with scrollLeft 30 the first column starts
    // at -30.
    CGFloat x = -CGFloat(state.scrollLeft);
    for (const DataBrowserListViewColumnDesc& column : state.columns) {
        const CGFloat width = BrowserColumnWidth(state, column);
        if (CFStringRef title = column.headerBtnDesc.titleString) {
            CFMutableStringRef shown = CFStringCreateMutableCopy(nullptr, 0, title);
            TruncateThemeText(shown, kThemeSmallSystemFont, StateOf(browser), SInt16(width - 8), truncEnd, nullptr);
            DrawTextAt(context, TextOf(shown), kThemeSmallSystemFont, StateOf(browser),
                CGRectMake(x + 4, 1, width - 8, height - 2), teFlushDefault, false);
            CFRelease(shown);
        }
        FillArgb(context, standin::toolkit::kListHeaderLineColour, CGRectMake(x + width - 1, 2, 1, height - 4));
        x += width;
    }
}

}

namespace standin::toolkit::detail {

void FillArgb(CGContextRef context, UInt32 argb, const CGRect& rect)
{
    // For example, 0x00FF8000 gives red 1.0, green 128/255 and blue 0.
    CGContextSetRGBFillColor(context, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 1);
    CGContextFillRect(context, rect);
}

void DrawListBody(ControlRef browser, CGContextRef context)
{
    const BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return;
    const CGFloat width = browser->frame.size.width, height = browser->frame.size.height;
    const CGFloat top = state->headerHeight;
    // The whole control is filled first, so space below the last row shows the background.
    FillArgb(context, kListBackgroundColour, CGRectMake(0, 0, width, height));
    const CGFloat rowHeight = state->rowHeight;
    const bool stripes = state->attributes & kDataBrowserAttributeListViewAlternatingRowColors;
    if (stripes && rowHeight > 0) {
        // Stripes run down the full visible height, not just over real rows, and paint every odd
        // row; the loop ends at the first row whose top is below the control.
        for (UInt32 row = 0; top + row * rowHeight - state->scrollTop < height; ++row)
            if (row % 2 == 1)
                FillArgb(context, kListStripeColour, CGRectMake(0, top + row * rowHeight - state->scrollTop, width, rowHeight));
    }

    const ThemeBrush highlight = IsControlActive(browser) ? kThemeBrushAlternatePrimaryHighlightColor
                                                          : kThemeBrushSecondaryHighlightColor;
    const auto rows = BrowserDisplayRows(browser);
    // A copy, so callbacks that change the columns during drawing do not affect this loop.
    const auto columns = state->columns;
    SInt32 triangleWidth = 0;
    GetThemeMetric(kThemeMetricDisclosureTriangleWidth, &triangleWidth);
    SInt32 disclosureLeft = 0;
    // The disclosure column defaults to the first column; triangles are drawn only if
    // BrowserColumn finds it and gives its left edge.
    const bool disclosure = !columns.empty()
        && BrowserColumn(*state, state->disclosureColumn.value_or(columns.front().propertyDesc.propertyID), &disclosureLeft);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto [item, depth] = rows[index];
        // With a 20-point header, 18-point rows and scrollTop 10, row 0 starts at y 10; it is
        // still drawn, because its bottom at 28 is below the header line.
        const CGFloat y = top + index * rowHeight - state->scrollTop;
        if (y >= height)
            break;
        if (y + rowHeight <= top)
            continue;
        // The highlight goes down before the cells, so cells draw over it.
        if (std::find(state->selection.begin(), state->selection.end(), item) != state->selection.end()) {
            CGContextSaveGState(context);
            HIThemeSetFill(highlight, nullptr, context, kHIThemeOrientationNormal);
            CGContextFillRect(context, CGRectMake(0, y, width, rowHeight));
            CGContextRestoreGState(context);
        }
        // Left to right, as the platform draws a row: what a cell paints beyond its edges lies
        // under the cells right of it.
        for (const DataBrowserListViewColumnDesc& column : columns) {
            Rect cell {};
            if (column.propertyDesc.propertyType == kDataBrowserCustomType)
                DrawCustomCell(browser, context, item, column.propertyDesc.propertyID);
            else if (GetDataBrowserItemPartBounds(browser, item, column.propertyDesc.propertyID, 0, &cell) == noErr)
                DrawStandardCell(browser, context, item, column.propertyDesc, FromQD(cell));
            // A cell callback may have disposed of the control, and `state` would then be stale.
            if (!IsLiveControl(browser) || !BrowserStateOf(browser))
                return;
        }
        // Triangles appear only for items whose container property answers true; open containers
        // point down.
        if (disclosure && BrowserAskBoolean(browser, item, kDataBrowserItemIsContainerProperty, false)) {
            HIThemeButtonDrawInfo info {};
            info.state = StateOf(browser);
            info.kind = kThemeDisclosureButton;
            info.value = std::find(state->openContainers.begin(), state->openContainers.end(), item)
                    != state->openContainers.end()
                ? kThemeDisclosureDown
                : kThemeDisclosureRight;
            info.adornment = kThemeAdornmentDrawIndicatorOnly;
            // Indented one triangle width per depth: left 0, depth 2 and width 12 put it at x 24,
            // less the horizontal scroll.
            const HIRect triangle = CGRectMake(disclosureLeft + depth * triangleWidth - CGFloat(state->scrollLeft), y,
                triangleWidth, rowHeight);
            HIThemeDrawButton(&triangle, &info, context, kHIThemeOrientationNormal, nullptr);
        }
        if (!IsLiveControl(browser) || !BrowserStateOf(browser))
            return;
    }
    // Drawn last, so rows scrolled up under the header are covered; a zero-height header is
    // skipped.
    if (top > 0)
        DrawHeader(browser, context, *state);
}

void DrawListFrame(ControlRef browser, CGContextRef context)
{
    Boolean include = true;
    // If the data cannot be read, `include` keeps its initial true and the frame is drawn.
    GetControlData(browser, 0, kControlDataBrowserIncludesFrameAndFocusTag, sizeof include, &include, nullptr);
    if (!include)
        return;
    const CGFloat grey = 0.5;
    // Half transparent when disabled; the half-point inset puts the one-point stroke inside the
    // bounds.
    CGContextSetRGBStrokeColor(context, grey, grey, grey, IsControlEnabled(browser) ? 1.0 : 0.5);
    CGContextStrokeRect(context,
        CGRectInset(CGRectMake(0, 0, browser->frame.size.width, browser->frame.size.height), 0.5, 0.5));
}

}

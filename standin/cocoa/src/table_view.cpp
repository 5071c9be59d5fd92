/*
 * Draws a table inside a toolkit view and toggles its check boxes when clicked. The constructor
 * installs HandleEvent for draw and click events, and HandleEvent passes them to Draw or Click.
 * Both use the same geometry: a header kHeaderHeight tall, then rows kRowHeight tall, with columns
 * placed left to right by width. Row counts and cell values come from callbacks bound by the
 * caller, so reloadData only marks the view for redrawing. checkBoxFrame computes a box with that
 * geometry and converts it out of the view with HIViewConvertRect.
 */
#include "standin/cocoa/appkit.h"

namespace {

constexpr float kCellInset = 4;

CGRect CheckBoxInCell(float left, float top, float width)
{
    // The box is centred in its cell. With box size s, a column of width w starting at l has its
    // box at x = l + (w - s) / 2, and the vertical position follows the same rule within the row.
    return CGRectMake(left + (width - NSTableView::kCheckBoxSize) / 2,
        top + (NSTableView::kRowHeight - NSTableView::kCheckBoxSize) / 2, NSTableView::kCheckBoxSize,
        NSTableView::kCheckBoxSize);
}

void DrawText(CGContextRef context, const std::string& text, float left, float top, float width)
{
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (!string)
        return;
    // The Rect fields are top, left, bottom, right. The text is inset by kCellInset on each side
    // and 2 from the row top, and the values are truncated to SInt16.
    Rect bounds { SInt16(top + 2), SInt16(left + kCellInset), SInt16(top + NSTableView::kRowHeight),
        SInt16(left + width - kCellInset) };
    DrawThemeTextBox(string, kThemeViewsFont, kThemeStateActive, false, &bounds, teFlushLeft, context);
    CFRelease(string);
}

}

NSTableView::NSTableView(HIViewRef view)
    : mView(view)
{
    static const EventTypeSpec types[] = { { kEventClassControl, kEventControlDraw },
        { kEventClassControl, kEventControlClick } };
    // A null view gets no handler.
    if (mView)
        InstallEventHandler(GetControlEventTarget(mView), HandleEvent, 2, types, this, &mHandler);
}

// The handler is removed only while the control handle is still valid, so a disposed view is never
// touched.
NSTableView::~NSTableView()
{
    // A disposed view has ended its handlers already.
    if (mHandler && IsValidControlHandle(mView))
        RemoveEventHandler(mHandler);
}

void NSTableView::bindRowCount(std::function<std::size_t()> rowCount) { mRowCount = std::move(rowCount); }

void NSTableView::addTableColumn(Column column) { mColumns.push_back(std::move(column)); }

// Without a bound row-count callback the table has no rows.
std::size_t NSTableView::numberOfRows() const { return mRowCount ? mRowCount() : 0; }

void NSTableView::reloadData()
{
    if (IsValidControlHandle(mView))
        HIViewSetNeedsDisplay(mView, true);
}

HIRect NSTableView::checkBoxFrame(std::size_t row, std::size_t column) const
{
    // An out-of-range row or column, a column that is not a check box, or an invalid view gives an
    // empty rect.
    if (row >= numberOfRows() || column >= mColumns.size() || mColumns[column].kind != CellKind::checkBox
        || !IsValidControlHandle(mView))
        return CGRectMake(0, 0, 0, 0);
    float left = 0;
    // The column's left edge is the sum of the widths before it; for example, widths 80 and 40 put
    // column 2 at 120.
    for (std::size_t i = 0; i < column; ++i)
        left += mColumns[i].width;
    HIRect box = CheckBoxInCell(left, kHeaderHeight + float(row) * kRowHeight, mColumns[column].width);
    HIViewConvertRect(&box, mView, nullptr);
    return box;
}

OSStatus NSTableView::HandleEvent(EventHandlerCallRef, EventRef event, void* table)
{
    auto* self = static_cast<NSTableView*>(table);
    try {
        // Only draw and click are registered, so any other kind reaching this point is a click.
        if (GetEventKind(event) == kEventControlDraw) {
            CGContextRef context = nullptr;
            if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr,
                    &context)
                != noErr)
                return eventNotHandledErr;
            self->Draw(context);
            return noErr;
        }
        // The toolkit gives the click in the clicked view's coordinates.
        HIPoint where {};
        if (GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where)
            != noErr)
            return eventNotHandledErr;
        self->Click(where);
        return noErr;
    } catch (...) {
        return eventInternalErr;
    }
}

void NSTableView::Draw(CGContextRef context) const
{
    HIRect bounds {};
    HIViewGetBounds(mView, &bounds);
    // The background is white, then a grey header band covers the full view width.
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, bounds);
    CGContextSetRGBFillColor(context, 0.88, 0.88, 0.88, 1);
    CGContextFillRect(context, CGRectMake(0, 0, bounds.size.width, kHeaderHeight));
    float left = 0;
    for (const Column& column : mColumns) {
        DrawText(context, column.title, left, 0, column.width);
        left += column.width;
    }
    const std::size_t rows = numberOfRows();
    for (std::size_t row = 0; row < rows; ++row) {
        const float top = kHeaderHeight + float(row) * kRowHeight;
        // Odd rows get a light tint for striping.
        if (row % 2) {
            CGContextSetRGBFillColor(context, 0.93, 0.95, 1, 1);
            CGContextFillRect(context, CGRectMake(0, top, bounds.size.width, kRowHeight));
        }
        left = 0;
        for (const Column& column : mColumns) {
            // A cell whose callback is not bound is left blank.
            if (column.kind == CellKind::text && column.text) {
                DrawText(context, column.text(row), left, top, column.width);
            } else if (column.kind == CellKind::checkBox && column.value) {
                CGRect box = CheckBoxInCell(left, top, column.width);
                CGContextSetRGBFillColor(context, 1, 1, 1, 1);
                CGContextFillRect(context, box);
                CGContextSetRGBStrokeColor(context, 0.3, 0.3, 0.3, 1);
                CGContextStrokeRect(context, box);
                // A checked box gets an inset blue square inside it.
                if (column.value(row)) {
                    CGContextSetRGBFillColor(context, 0.1, 0.3, 0.8, 1);
                    CGContextFillRect(context, CGRectInset(box, 3, 3));
                }
            }
            left += column.width;
        }
    }
}

void NSTableView::Click(HIPoint where) const
{
    // Clicks in the header do nothing.
    if (where.y < kHeaderHeight)
        return;
    // The row is the offset below the header divided by the row height. With header h and row
    // height r, y = h + 2.5r is row 2.
    const auto row = std::size_t((where.y - kHeaderHeight) / kRowHeight);
    if (row >= numberOfRows())
        return;
    float left = 0;
    for (const Column& column : mColumns) {
        // The first column whose span contains x decides; a click to the right of every column
        // does nothing.
        if (where.x >= left && where.x < left + column.width) {
            if (column.kind == CellKind::checkBox && column.value && column.setValue
                && CGRectContainsPoint(CheckBoxInCell(left, kHeaderHeight + float(row) * kRowHeight, column.width), where)) {
                // The value is flipped from its current state, then the view is redrawn to show
                // the change.
                column.setValue(row, column.value(row) ? NO : YES);
                HIViewSetNeedsDisplay(mView, true);
            }
            // A click inside the column but outside the box, or in a column that cannot be set, is
            // ignored.
            return;
        }
        left += column.width;
    }
}

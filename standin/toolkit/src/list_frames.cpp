/*
 * Answers list-control requests that arrive as frames on a connection. Each payload names an
 * operation and a data browser by signature and ID. ServeList finds that browser across the window
 * order, performs the operation and sends back exactly one reply frame. Every reply starts with a
 * 32-bit count, which stays zero when the browser is not found or the request does not match. Row,
 * column and selection queries follow the count with one record per entry.
 */
#include "internal.h"

#include "standin/cf/string.h"
#include "standin/process/socket.h"
#include "standin/toolkit/databrowser.h"
#include "standin/toolkit/list_frames.h"
#include "standin/toolkit/list_press.h"

using namespace standin::toolkit::detail;

namespace standin::toolkit::detail {

namespace {

// Writes the high 32 bits before the low 32 bits, so a 64-bit value is encoded as two consecutive
// PutU32 values.
void PutU64(Bytes& out, std::uint64_t value)
{
    PutU32(out, UInt32(value >> 32));
    PutU32(out, UInt32(value));
}

// Length-prefixed text: a 32-bit byte count followed by the raw bytes, with no terminator; "ab"
// becomes count 2 then two bytes.
void PutText(Bytes& out, const std::string& text)
{
    PutU32(out, UInt32(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Walks windows in WindowOrder's sequence and returns the first control with this ID that is a
// data browser. A matching ID on another kind of control is passed over, and null means nothing
// matched.
ControlRef FindList(UInt32 signature, UInt32 id)
{
    const ControlID wanted { OSType(signature), SInt32(id) };
    for (WindowRef window : WindowOrder()) {
        ControlRef control = nullptr;
        ControlKind kind {};
        if (GetControlByID(window, &wanted, &control) == noErr && GetControlKind(control, &kind) == noErr
            && kind.kind == kControlKindDataBrowser)
            return control;
    }
    return nullptr;
}

Bytes Count(UInt32 value)
{
    Bytes payload;
    PutU32(payload, value);
    return payload;
}

}

// Request layout: bytes 0 to 3 hold the operation, 4 to 7 the browser signature, 8 to 11 its ID,
// and operation arguments follow. A payload shorter than 12 bytes finds no list and still gets the
// zero-count reply.
void ServeList(Connection& connection, const Frame& frame)
{
    const Bytes& in = frame.payload;
    ControlRef list = in.size() >= 12 ? FindList(GetU32(in.data() + 4), GetU32(in.data() + 8)) : nullptr;
    const UInt32 op = in.size() >= 12 ? GetU32(in.data()) : 0;
    // Default reply, kept when the list is missing, the operation is unknown or its exact size
    // check fails.
    Bytes reply = Count(0);
    if (!list) {
    } else if (op == 'clik' && in.size() == 21) {
        // 'clik' carries two 32-bit values at offsets 12 and 16 and a flag byte at 20, 21 bytes in
        // all.
        reply = Count(BrowserClickRow(list, GetU32(in.data() + 12), GetU32(in.data() + 16), in[20] != 0) ? 1 : 0);
    } else if (op == 'cell' && in.size() == 24) {
        // Pressed as a person presses it: mouse input at the middle of the cell.
        Point centre {};
        // The press only happens when the cell yields a centre; the 32-bit value at offset 20 is
        // handed to PressAtPoint unchanged.
        const bool shown = BrowserCellCentre(list, GetU32(in.data() + 12), GetU32(in.data() + 16), &centre);
        if (shown)
            PressAtPoint(centre, GetU32(in.data() + 20));
        reply = Count(shown ? 1 : 0);
    } else if (op == 'type') {
        // No size check: every byte after offset 12 is the text, so a 12-byte payload types an
        // empty string.
        reply = Count(BrowserTypeIntoEditor(list, std::string(in.begin() + 12, in.end())) ? 1 : 0);
    } else if (op == 'rows' && in.size() == 12) {
        // Each row adds its 64-bit item, 32-bit depth, 32-bit cell count and each cell as
        // length-prefixed text.
        const std::vector<BrowserRow> rows = BrowserRows(list);
        reply = Count(UInt32(rows.size()));
        for (const BrowserRow& row : rows) {
            PutU64(reply, row.item);
            PutU32(reply, row.depth);
            PutU32(reply, UInt32(row.cells.size()));
            for (const std::string& cell : row.cells)
                PutText(reply, cell);
        }
    } else if (op == 'cols' && in.size() == 12) {
        // Column left edges are in window coordinates: start at the view origin minus the
        // horizontal scroll, then add each width. With origin 10, scrollLeft 30 and widths 100 and
        // 50, the lefts are -20 and 80; SInt16 keeps negatives as two's complement in the 16-bit
        // field.
        const BrowserState& state = *BrowserStateOf(list);
        const CGPoint origin = ViewOriginInWindow(list);
        reply = Count(UInt32(state.columns.size()));
        double left = origin.x - double(state.scrollLeft);
        for (const DataBrowserListViewColumnDesc& column : state.columns) {
            const UInt16 width = BrowserColumnWidth(state, column);
            PutU16(reply, UInt16(SInt16(left)));
            PutU16(reply, width);
            PutText(reply, standin::cf::ToUtf8(column.headerBtnDesc.titleString));
            left += width;
        }
    } else if (op == 'sels' && in.size() == 12) {
        // Count, then each selected item as 64 bits.
        const std::vector<DataBrowserItemID> selection = BrowserSelection(list);
        reply = Count(UInt32(selection.size()));
        for (DataBrowserItemID item : selection)
            PutU64(reply, item);
    }
    connection.Send({ kListFrame, reply });
}

}

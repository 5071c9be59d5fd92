/*
 * Renders one document's layout model as indented text lines for the state dump, plus the log of
 * processed commands. DumpLayout first walks the document's windows for their selections, then its
 * spreads with their pages, its items, and its stories with their text runs. Every number goes
 * through Number, so each one uses printf's %g form.
 */
#include "LayoutDump.h"

#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"

#include <cstdio>

namespace page_layout_host {

namespace {

using namespace standin::pagelayout;

// %g picks the shorter of fixed or exponent form with six significant digits, so 0.5 prints "0.5"
// and 1234567 prints "1.23457e+06".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The order is left, top, right, bottom, comma-joined with no blanks; a rect 0,0,612,792 prints
// "0,0,612,792".
std::string Box(const PMRect& r)
{
    return Number(r.left) + "," + Number(r.top) + "," + Number(r.right) + "," + Number(r.bottom);
}

const char* KindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::GraphicFrame: return "graphic";
    case ItemKind::TextFrame: return "text";
    case ItemKind::Spline: return "spline";
    case ItemKind::Group: return "group";
    case ItemKind::PlacedContent: return "placed";
    case ItemKind::TextOnPath: return "textpath";
    }
    // Reached only for a value outside the listed kinds.
    return "?";
}

std::string SelectionText(const Selection& selection)
{
    // A set story wins over any item list; the range prints as "text <story> <start>-<end>".
    if (selection.story != kInvalidUID) {
        return "text " + std::to_string(selection.story) + " " + std::to_string(selection.start) + "-"
            + std::to_string(selection.end);
    }
    if (selection.items.empty())
        return "none";
    std::string text = "items";
    // Items are comma-joined after one blank, so items 4 and 7 give "items 4,7".
    for (std::size_t i = 0; i < selection.items.size(); ++i)
        text.append(i ? "," : " ").append(std::to_string(selection.items[i]));
    return text;
}

}

std::string DumpLayout(int32 doc)
{
    std::string out;
    // The document list is scanned only to reach the windows of `doc`; a window with no selection
    // adds no line.
    for (const auto& document : Model::Documents()) {
        if (document.id != doc)
            continue;
        for (const auto& window : document.windows) {
            if (const auto selection = Layout::SelectionOf(doc, window.number))
                out += "  selection " + std::to_string(window.number) + " " + SelectionText(*selection) + "\n";
        }
    }
    for (const auto& spread : Layout::Spreads(doc)) {
        const PMMatrix& m = spread.innerToPasteboard;
        // Matrix components print in the order a, b, c, d, tx, ty.
        out += "  spread " + std::to_string(spread.uid) + " inner " + Box(spread.inner) + " matrix " + Number(m.a) + ","
            + Number(m.b) + "," + Number(m.c) + "," + Number(m.d) + "," + Number(m.tx) + "," + Number(m.ty) + "\n";
        for (const auto& page : spread.pages)
            out += "    page " + Box(page) + "\n";
    }
    for (const auto& item : Layout::Items(doc)) {
        out += "  item " + std::to_string(item.uid) + " " + KindName(item.kind) + " spread " + std::to_string(item.spread)
            + " parent " + std::to_string(item.parent) + " bounds " + Box(item.bounds) + " rotation "
            + Number(item.rotation) + " shear " + Number(item.shear) + " scale " + Number(item.xScale) + ","
            + Number(item.yScale) + " stroke " + Number(item.stroke) + (item.anchored ? " anchored" : "") + "\n";
    }
    for (UID story : Layout::Stories(doc)) {
        out += "  story " + std::to_string(story) + "\n";
        // Each run lists its start and length, then its values comma-joined; a run without values
        // ends after the length.
        for (const auto& run : Layout::TextRuns(doc, story)) {
            out += "    run " + std::to_string(run.start) + " " + std::to_string(run.length);
            for (std::size_t i = 0; i < run.values.size(); ++i)
                out.append(i ? "," : " ").append(Number(run.values[i]));
            out += "\n";
        }
    }
    return out;
}

std::string DumpCommands()
{
    std::string out = "commands\n";
    for (const auto& command : Layout::Commands()) {
        out += "  " + command.name + " \"" + command.arguments + "\" sequence " + std::to_string(command.sequence)
            + " mode " + std::to_string(command.mode) + " status " + std::to_string(command.status) + "\n";
    }
    return out;
}

}

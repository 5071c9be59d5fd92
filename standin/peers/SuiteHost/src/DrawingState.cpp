/*
 * Reports the drawing host's art, notifier registrations and calls, view, drawing events and
 * counters as key=value lines, and runs the drawing commands. Art is addressed by its index in
 * host::Art(). Each index a command names is checked against that list before the host is called,
 * and unknown verbs give nullopt for the caller to try elsewhere.
 */
#include "DrawingState.h"

#include "standin/suitehost/host_drawing.h"

#include <sstream>
#include <vector>

namespace suitehost {

namespace host = standin::suitehost;

namespace {

// "1,2,3" or "" (none).
std::vector<int> Indices(const std::string& text)
{
    // Empty fields are skipped, so "1,,2" gives 1 and 2 and "" gives none; stoi throws on text
    // that is not a number.
    std::vector<int> indices;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, ','))
        if (!field.empty())
            indices.push_back(std::stoi(field));
    return indices;
}

// Valid indices run from 0 to the art count minus one.
bool Known(int index) { return index >= 0 && std::size_t(index) < host::Art().size(); }

}

std::string DrawingState()
{
    std::ostringstream out;
    out << "tool.name=" << host::CurrentDrawingTool() << "\n";
    for (std::size_t i = 0; i < host::Art().size(); ++i) {
        const host::ArtState& art = host::Art()[i];
        // For example, "art.0=0 0 10 20|1|selected|-" for selected art that is not fully selected.
        out << "art." << i << "=" << art.bounds.left << " " << art.bounds.top << " " << art.bounds.right << " "
            << art.bounds.bottom << "|" << art.opacity << "|" << (art.selected ? "selected" : "-") << "|"
            << (art.fullySelected ? "fully" : "-") << "\n";
    }
    for (std::size_t i = 0; i < host::NotifierRegistrations().size(); ++i)
        out << "notifier.registration." << i << "=" << host::NotifierRegistrations()[i].name << "|"
            << host::NotifierRegistrations()[i].type << "\n";
    for (std::size_t i = 0; i < host::NotifierCalls().size(); ++i)
        out << "notifier.call." << i << "=" << host::NotifierCalls()[i] << "\n";
    // Positions for axes 1 and 2, then the zoom steps, e.g. "view=0 0 zoom 2".
    out << "view=" << host::DrawingViewPosition(1) << " " << host::DrawingViewPosition(2) << " zoom "
        << host::DrawingZoomSteps() << "\n";
    for (std::size_t i = 0; i < host::DrawingEvents().size(); ++i)
        out << "drawingevent." << i << "=" << host::DrawingEvents()[i] << "\n";
    out << "redraws=" << host::RedrawCount() << "\nmemory.outstanding=" << host::OutstandingMemoryBlocks() << "\n";
    return out.str();
}

std::optional<std::string> RunDrawingCommand(const std::string& verb, const std::string& rest)
{
    if (verb == "add-art") {
        AIRealRect bounds {};
        std::istringstream in(rest);
        // All four numbers are required; the reply carries the index AddArt gives the new art.
        if (!(in >> bounds.left >> bounds.top >> bounds.right >> bounds.bottom))
            return "error add-art needs left top right bottom";
        return "ok " + std::to_string(host::AddArt(bounds));
    }
    if (verb == "select-art" || verb == "select-art-partly") {
        const std::vector<int> indices = Indices(rest);
        // Every index is checked before any is selected, so one bad index leaves the selection
        // untouched.
        for (int index : indices)
            if (!Known(index))
                return "error no art " + std::to_string(index);
        host::SelectArt(indices, verb == "select-art-partly");
        return "ok";
    }
    if (verb == "fully-select") {
        std::istringstream in(rest);
        int index = -1;
        // The second number is optional: when it is absent `fully` stays 1 and the art is fully
        // selected, while 0 clears it.
        int fully = 1;
        if (!(in >> index) || !Known(index))
            return "error fully-select needs an art index";
        in >> fully;
        host::SetFullySelected(index, fully != 0);
        return "ok";
    }
    if (verb == "clear-drawing-events") {
        host::ClearDrawingEvents();
        return "ok";
    }
    return std::nullopt;
}

}

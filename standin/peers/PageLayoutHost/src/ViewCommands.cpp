/*
 * Runs the view commands of a command line: "redraw" with milliseconds or "off", and "zoomfactor"
 * for a document's window. A line of any other shape answers nullopt, so other command parsers can
 * try it.
 */
#include "ViewCommands.h"

#include "NumberWords.h"

#include "standin/pagelayout/layout_view.h"

namespace page_layout_host {

using standin::pagelayout::View;

std::optional<CommandReply> RunViewCommand(const std::vector<std::string>& words)
{
    // redraw <milliseconds> | redraw off
    if (words.size() == 2 && words[0] == "redraw") {
        if (words[1] == "off") {
            // -1 turns the delay off; given delays arrive in milliseconds and go on in seconds, so
            // "redraw 250" sets 0.25.
            View::SetRedrawDelay(-1);
            return CommandReply { true, "done\n" };
        }
        const auto ms = Real(words[1]);
        if (!ms || *ms < 0)
            return CommandReply { false, "bad delay: " + words[1] + "\n" };
        View::SetRedrawDelay(*ms / 1000.0);
        return CommandReply { true, "done\n" };
    }
    // zoomfactor <doc> <n> <factor>
    if (words.size() == 4 && words[0] == "zoomfactor") {
        const auto doc = Whole(words[1]);
        const auto number = Whole(words[2]);
        const auto factor = Real(words[3]);
        if (doc && number && factor && View::SetZoomFactor(*doc, *number, *factor))
            return CommandReply { true, "done\n" };
        // One refusal covers unparsable words as well as a window or factor that SetZoomFactor
        // rejects.
        return CommandReply { false, "no such window or bad factor\n" };
    }
    return std::nullopt;
}

}

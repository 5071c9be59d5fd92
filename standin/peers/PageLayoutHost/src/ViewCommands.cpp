#include "ViewCommands.h"

#include "standin/pagelayout/layout_view.h"

#include <charconv>
#include <cmath>

namespace page_layout_host {

namespace {

using standin::pagelayout::View;

std::optional<double> Real(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> Whole(const std::string& text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

std::optional<CommandReply> RunViewCommand(const std::vector<std::string>& words)
{
    // redraw <milliseconds> | redraw off
    if (words.size() == 2 && words[0] == "redraw") {
        if (words[1] == "off") {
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
        return CommandReply { false, "no such window or bad factor\n" };
    }
    return std::nullopt;
}

}

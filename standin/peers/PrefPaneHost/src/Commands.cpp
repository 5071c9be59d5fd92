/*
 * Splits a command line into words and dispatches on the verb and the word count. After select,
 * click and send it drains the main loop, so the reply already shows the effect. Any other
 * combination of verb and word count is refused as unknown, and every reply text gets a trailing
 * newline.
 */
#include "Commands.h"

#include <standin/loop.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace pref_pane_host {

namespace {

// Accepts only text that strtod consumes entirely as a finite number: "3" gives 3, while "", "3x"
// and "inf" are refused.
bool Number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// One day in seconds, the largest step "advance" accepts.
constexpr double kMaxAdvance = 24 * 3600;

CommandReply Run(Host& host, const std::string& line, const std::function<void()>& quit)
{
    const auto words = peer_control::Words(line);
    const auto refuse = [](std::string why) { return CommandReply { false, std::move(why) }; };
    if (words.empty())
        return refuse("empty command");
    const std::string& verb = words[0];
    double value = 0;
    if (verb == "select" && words.size() <= 2) {
        // A bare "select" leaves value at 0 and selects the first pane; "2.5" and "-1" are
        // refused.
        if (words.size() == 2 && (!Number(words[1], value) || value < 0 || value != std::floor(value)))
            return refuse("select takes a pane number");
        if (!host.Select(std::size_t(value)))
            return refuse("no such pane, or the selected pane stays");
        RunDueWork();
        return { true, "selected" };
    }
    if (verb == "deselect" && words.size() == 1) {
        if (!host.Deselect())
            return refuse("no pane left the selection");
        return { true, "deselected" };
    }
    if (verb == "activate" && words.size() == 1) {
        host.Activate();
        return { true, "activated" };
    }
    if (verb == "click" && words.size() == 1) {
        if (!host.ClickButton())
            return refuse("no button to click");
        RunDueWork();
        return { true, "clicked" };
    }
    if (verb == "send" && words.size() == 2) {
        if (!host.SendAction(words[1]))
            return refuse("the selected pane has no action " + words[1]);
        RunDueWork();
        return { true, "sent" };
    }
    if (verb == "answer" && words.size() <= 2) {
        if (words.size() == 2 && (!Number(words[1], value) || (value != 1 && value != 0 && value != -1)))
            return refuse("answer takes 1, 0 or -1");
        // With no argument the sheet is answered with button 1.
        if (!host.AnswerSheet(words.size() == 2 ? int(value) : 1))
            return refuse("no sheet with that button shows");
        return { true, "answered" };
    }
    if (verb == "advance" && words.size() == 2) {
        if (!standin::Clock::IsVirtual())
            return refuse("the clock is real");
        if (!Number(words[1], value) || value < 0 || value > kMaxAdvance)
            return refuse("advance takes seconds, from 0 to one day");
        AdvanceVirtualClock(value);
        return { true, "advanced" };
    }
    if (verb == "quit" && words.size() == 1) {
        // The selected pane gets its unselect calls before the loop is asked to stop; the reply
        // says quitting even if the pane stays selected.
        host.Deselect();
        quit();
        return { true, "quitting" };
    }
    return refuse("unknown command: " + line);
}

}

CommandReply RunCommand(Host& host, const std::string& line, const std::function<void()>& quit)
{
    CommandReply reply = Run(host, line, quit);
    reply.text += "\n";
    return reply;
}

}

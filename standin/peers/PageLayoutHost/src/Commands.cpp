/*
 * Carries out one line of host commands. RunCommand splits the line into words and parses every
 * word after the first as a number where it can. It matches the first word and the argument count
 * against the document, window, tool and workspace commands of the model. Lines that match none
 * are passed in turn to the layout, view and host UI command sets, then checked for quit. Anything
 * left is refused, and every reply ends with a newline.
 */
#include "Commands.h"

#include "HostUICommands.h"
#include "LayoutCommands.h"
#include "ViewCommands.h"

#include "standin/pagelayout/model.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

namespace page_layout_host {

namespace {

using standin::pagelayout::Model;

std::optional<int32_t> Number(const std::string& text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be an int32: "12" passes, while "12x" and "99999999999" fail.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

CommandReply Done(std::string text = "") { return { true, text.empty() ? "done\n" : text + "\n" }; }
CommandReply Refused(const std::string& why) { return { false, why + "\n" }; }
// Maps the model's success flag to "done" or to "no such <what>".
CommandReply Result(bool ok, const char* what) { return ok ? Done() : Refused(std::string("no such ") + what); }

// The rest of the line after the first word, as typed (paths may hold blanks).
std::string Rest(const std::string& line)
{
    const auto start = line.find_first_not_of(' ');
    // For " open  My Doc" this gives "My Doc": leading blanks, the first word and the blanks after
    // it are skipped. A line of one word gives "".
    const auto blank = line.find(' ', start);
    if (blank == std::string::npos)
        return "";
    const auto rest = line.find_first_not_of(' ', blank);
    return rest == std::string::npos ? "" : line.substr(rest);
}

}

CommandReply RunCommand(const std::string& line, const std::function<void()>& quit)
{
    const auto words = peer_control::Words(line);
    if (words.empty())
        return Refused("empty command");
    const std::string& verb = words[0];
    std::vector<std::optional<int32_t>> numbers;
    for (std::size_t i = 1; i < words.size(); ++i)
        numbers.push_back(Number(words[i]));
    // True only when exactly count words follow the first one and every one of them parsed as a
    // number.
    const auto args = [&](std::size_t count) {
        if (numbers.size() != count)
            return false;
        for (const auto& n : numbers) {
            if (!n)
                return false;
        }
        return true;
    };

    if (verb == "new" && words.size() == 1)
        return Done("document " + std::to_string(Model::NewDocument()));
    if (verb == "open" && words.size() >= 2)
        return Done("document " + std::to_string(Model::OpenDocument(Rest(line))));
    if (verb == "close" && args(1))
        return Result(Model::CloseDocument(*numbers[0]), "document");
    if (verb == "front" && args(1))
        return Result(Model::BringToFront(*numbers[0]), "document");
    if (verb == "window" && args(1))
        return Result(Model::AddWindow(*numbers[0]), "document");
    if (verb == "closewindow" && args(2))
        return Result(Model::CloseWindow(*numbers[0], *numbers[1]), "window");
    if (verb == "activate" && args(2))
        return Result(Model::SelectWindow(*numbers[0], *numbers[1]), "window");
    if (verb == "zoom" && args(3))
        return Result(Model::SetZoom(*numbers[0], *numbers[1], *numbers[2]), "window");
    if (verb == "tools" && words.size() == 2 && words[1] == "default") {
        Model::SetTools(Model::DefaultTools());
        return Done();
    }
    // Builds that many placeholder tools with names "Tool 0", "Tool 1", ... and consecutive ids
    // from a fixed base; counts outside 0...1000 fall through and are refused as unknown.
    if (verb == "tools" && args(1) && *numbers[0] >= 0 && *numbers[0] <= 1000) {
        std::vector<standin::pagelayout::ToolSpec> tools;
        for (int32_t i = 0; i < *numbers[0]; ++i)
            tools.push_back({ "Tool " + std::to_string(i), uint32(0x1D100 + i) });
        Model::SetTools(tools);
        return Done();
    }
    if (verb == "activetool" && args(1)) {
        Model::SetActiveTool(*numbers[0]);
        return Done();
    }
    if (verb == "applytool" && words.size() >= 2) {
        const std::string name = Rest(line);
        // The word "none" clears the apply tool; any other text, blanks included, becomes its
        // name.
        Model::SetApplyTool(name == "none" ? std::nullopt : std::optional(name));
        return Done();
    }
    if (verb == "workspace" && words.size() == 2 && (words[1] == "none" || words[1] == "clear" || words[1] == "first")) {
        // "none" passes (false, false), "clear" passes (true, false) and "first" passes (true,
        // true).
        Model::SetWorkspaceData(words[1] != "none", words[1] == "first");
        return Done();
    }
    if (verb == "mark" && words.size() == 1) {
        Model::Mark();
        return Done();
    }
    if (auto reply = RunLayoutCommand(words))
        return *reply;
    if (auto reply = RunViewCommand(words))
        return *reply;
    if (auto reply = RunHostUICommand(line, words))
        return *reply;
    // Quit is checked after the other command sets, so they see "quit" first.
    if (verb == "quit" && words.size() == 1) {
        quit();
        return Done();
    }
    return Refused("unknown command: " + line);
}

}

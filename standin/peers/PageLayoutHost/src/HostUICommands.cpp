/*
 * Interprets the host-interface commands of a control line, already split into words, by calling
 * HostUI, the action manager or the toolkit. RunHostUICommand matches on the verb and the word
 * count. A line that fits no form, or whose numbers or codes do not parse, gives nullopt, while a
 * recognised command the host rejects gives a refused reply. Script commands go through RunScript,
 * which uses After to take free text from the original line with its spacing kept.
 */
#include "HostUICommands.h"

#include "standin/pagelayout.h"
#include "standin/pagelayout/host_ui.h"
#include "standin/toolkit/menus.h"

#include <charconv>
#include <cstdlib>

namespace page_layout_host {

namespace {

using standin::pagelayout::ActionState;
using standin::pagelayout::HostUI;

CommandReply Done(const std::string& text = "done") { return { true, text + "\n" }; }
CommandReply Refused(const std::string& why) { return { false, why + "\n" }; }

// Decimal or 0x hexadecimal, 32 bits.
std::optional<uint32_t> Number(const std::string& text)
{
    // A leading minus is rejected before strtoull, which would wrap it; base 0 reads "0x" as hex
    // and a leading 0 as octal.
    if (text.empty() || text[0] == '-')
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(value);
}

// Packs exactly four characters big-endian, the first in the high byte: "abcd" gives 0x61626364.
std::optional<uint32_t> Code(const std::string& text)
{
    if (text.size() != 4)
        return std::nullopt;
    uint32_t code = 0;
    for (char c : text)
        code = (code << 8) | uint8_t(c);
    return code;
}

// The text after the first `count` words, as typed.
std::string After(const std::string& line, std::size_t count)
{
    // For "script set pRsp  hi  there" with count 3, the scan stops just past "pRsp" and returns
    // "hi  there" with its inner spaces kept; a line with fewer than count words gives "".
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        at = line.find_first_not_of(' ', at);
        at = at == std::string::npos ? line.size() : line.find(' ', at);
        if (at == std::string::npos)
            return "";
    }
    at = line.find_first_not_of(' ', at);
    return at == std::string::npos ? "" : line.substr(at);
}

std::optional<ActionState> State(const std::string& text)
{
    if (text == "enabled")
        return ActionState::enabled;
    if (text == "disabled")
        return ActionState::disabled;
    if (text == "late")
        return ActionState::late;
    return std::nullopt;
}

CommandReply ScriptResult(ErrorCode result)
{
    return Done("result " + std::to_string(result));
}

std::optional<CommandReply> RunScript(const std::string& line, const std::vector<std::string>& words)
{
    // The code is checked before the subcommand, so "script get abc" is refused for its
    // three-letter code, while an unknown subcommand with a valid code falls through to nullopt.
    const auto code = words.size() >= 3 ? Code(words[2]) : std::nullopt;
    if (!code)
        return Refused("script needs a four-character code");
    if (words[1] == "event" && words.size() == 3)
        return ScriptResult(HostUI::ScriptEvent(*code, {}));
    // The parameter's value is everything after the fourth word and may be empty.
    if (words[1] == "event" && words.size() >= 4) {
        const auto parameter = Code(words[3]);
        if (!parameter)
            return Refused("script parameter needs a four-character code");
        return ScriptResult(HostUI::ScriptEvent(*code, { { *parameter, After(line, 4) } }));
    }
    if (words[1] == "get" && words.size() == 3)
        return ScriptResult(HostUI::ScriptProperty(*code, true));
    // set accepts any number of words; its value is the rest of the line after the code.
    if (words[1] == "set")
        return ScriptResult(HostUI::ScriptProperty(*code, false, After(line, 3)));
    return std::nullopt;
}

}

std::optional<CommandReply> RunHostUICommand(const std::string& line, const std::vector<std::string>& words)
{
    const std::string& verb = words[0];
    if (verb == "action" && words.size() == 3) {
        const auto id = Number(words[1]);
        const auto state = State(words[2]);
        if (!id || !state)
            return std::nullopt;
        return HostUI::SetActionState(ActionID(*id), *state) ? Done() : Refused("no such action");
    }
    if (verb == "perform" && words.size() == 2) {
        const auto id = Number(words[1]);
        InterfacePtr<IApplication> application(QueryHostApplication());
        InterfacePtr<IActionManager> manager(application.get());
        // The id is checked only after the application and manager are queried: a bad id gives
        // nullopt, and a missing manager gives a refusal.
        if (!id)
            return std::nullopt;
        if (!manager)
            return Refused("no action manager");
        manager->PerformAction(GetActiveContext(), ActionID(*id));
        return Done();
    }
    if (verb == "actionmanager" && words.size() == 2 && (words[1] == "present" || words[1] == "none")) {
        HostUI::SetActionManagerPresent(words[1] == "present");
        return Done();
    }
    if (verb == "alertbutton" && words.size() == 2) {
        const auto button = Number(words[1]);
        // Only buttons 0 to 3; a larger number means the line is not this command.
        if (!button || *button > 3)
            return std::nullopt;
        HostUI::QueueAlertButton(int16(*button));
        return Done();
    }
    if (verb == "popup" && words.size() == 2) {
        const auto item = Number(words[1]);
        // The item must fit in 16 bits (0 to 0xFFFF) before it becomes a MenuItemIndex.
        if (!item || *item > 0xFFFF)
            return std::nullopt;
        standin::toolkit::QueuePopUpChoice(MenuItemIndex(*item));
        return Done();
    }
    if (verb == "dialogs" && words.size() == 2 && (words[1] == "accept" || words[1] == "refuse")) {
        HostUI::RefuseDialogs(words[1] == "refuse");
        return Done();
    }
    if (verb == "pluginlist" && words.size() == 2 && (words[1] == "found" || words[1] == "notfound")) {
        HostUI::SetPlugInListFinds(words[1] == "found");
        return Done();
    }
    if (verb == "script" && words.size() >= 3)
        return RunScript(line, words);
    return std::nullopt;
}

}

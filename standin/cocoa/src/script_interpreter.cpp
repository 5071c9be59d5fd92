/*
 * Answers a small fixed set of script texts. The three volume scripts are tried first and are
 * answered by asking a running media player through media_player. Otherwise RunAppleScript matches
 * an integer return or one of two error forms. Any other text yields a syntax-error outcome, never
 * an exception.
 */
#include "script_interpreter.h"

#include "media_player/control.h"

#include <climits>
#include <exception>
#include <optional>
#include <regex>

namespace standin::cocoa {

namespace {

ScriptOutcome Result(SInt32 value)
{
    ScriptOutcome outcome;
    outcome.ok = true;
    outcome.result = value;
    return outcome;
}

ScriptOutcome Error(SInt32 number, std::string application, std::string message)
{
    ScriptOutcome outcome;
    outcome.errorNumber = number;
    outcome.application = std::move(application);
    outcome.message = std::move(message);
    return outcome;
}

// The read script must match byte for byte, including the space before the line break.
const std::string kReadVolume = "tell application \"iTunes\" to set currVol to sound volume \n return currVol";
const std::regex kSetVolume(R"re(tell application "iTunes" to set sound volume to (-?[0-9]{1,10}))re");
const std::regex kChangeVolume(R"re(tell application "iTunes" to set sound volume to \(sound volume \+ (-?[0-9]{1,10})\))re");

std::optional<ScriptOutcome> RunVolumeScript(const std::string& script)
{
    enum class Kind { kRead, kSet, kChange } kind;
    long long value = 0;
    std::smatch match;
    if (script == kReadVolume) {
        kind = Kind::kRead;
    } else if (std::regex_match(script, match, kSetVolume) || std::regex_match(script, match, kChangeVolume)) {
        // Both patterns capture the number as group 1. The "(sound volume" text tells the change
        // form apart; for example, "to (sound volume + 5)" is a change by 5.
        kind = script.find("(sound volume") == std::string::npos ? Kind::kSet : Kind::kChange;
        // At most ten digits always fit in long long, so stoll cannot overflow. A value such as
        // 9999999999 is then rejected as not 32-bit.
        value = std::stoll(match[1].str());
        if (value < INT_MIN || value > INT_MAX)
            return Error(-2702, "", "The volume is not a 32-bit integer.");
    } else {
        return std::nullopt;
    }
    std::optional<pid_t> player;
    try {
        // A throw from FindPlayer is treated the same as finding no player.
        player = media_player::FindPlayer();
    } catch (const std::exception&) {
        // No runtime folder to be had: no player either.
    }
    std::optional<SInt32> volume;
    if (player) {
        switch (kind) {
        case Kind::kRead:
            volume = media_player::GetVolume(*player);
            break;
        case Kind::kSet:
            volume = media_player::SetVolume(*player, SInt32(value));
            break;
        case Kind::kChange:
            volume = media_player::ChangeVolume(*player, SInt32(value));
            break;
        }
    }
    // Both a missing player and a media_player call that returns no value give error -600 with the
    // not-running message.
    if (!volume)
        return Error(-600, "iTunes", "iTunes got an error: Application isn't running.");
    return Result(*volume);
}

}

ScriptOutcome RunAppleScript(const std::string& script)
{
    // These patterns are static so each is compiled only once. The \s* parts let blanks and line
    // ends surround the script and sit between its words.
    static const std::regex returnInteger(R"re(^\s*return\s+(-?[0-9]{1,10})\s*$)re");
    static const std::regex plainError(R"re(^\s*error\s+"([^"\n]*)"\s*$)re");
    static const std::regex appError(R"re(^\s*tell\s+application\s+"([^"\n]*)"\s+to\s+error\s+"([^"\n]*)"\s*$)re");
    // Volume scripts are checked first, so their exact texts never reach the generic forms below.
    if (auto outcome = RunVolumeScript(script))
        return *outcome;
    std::smatch match;
    if (std::regex_match(script, match, returnInteger)) {
        long long value = std::stoll(match[1].str());
        // For example, "return 3000000000" parses as a number but exceeds INT32_MAX, so it becomes
        // error -2702.
        if (value >= INT32_MIN && value <= INT32_MAX)
            return Result(SInt32(value));
        return Error(-2702, "", "The result is not a 32-bit integer.");
    }
    if (std::regex_match(script, match, plainError))
        return Error(-2700, "", match[1].str());
    if (std::regex_match(script, match, appError))
        return Error(-2700, match[1].str(), match[2].str());
    // Any text that matched nothing above gets error -2741.
    return Error(-2741, "", "Expected end of line but found unknown token.");
}

}

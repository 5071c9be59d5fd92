/*
 * Recognizes three fixed AppleScript texts that read, set or change the player's volume and
 * answers them the way the script runner prints results. It finds the media player process and
 * calls its volume controls. Any other script yields nullopt so the caller handles it otherwise,
 * and a missing player yields the "isn't running" error line.
 */
#include "VolumeScripts.h"

#include "media_player/control.h"

#include <climits>
#include <exception>
#include <regex>

namespace script_runner {

namespace {

const std::string kReadVolume = "tell application \"iTunes\" to set currVol to sound volume \n return currVol";
// At most ten digits keeps stoll from overflowing; the 32-bit range check comes afterwards.
const std::regex kSetVolume(R"re(tell application "iTunes" to set sound volume to (-?[0-9]{1,10}))re");
const std::regex kChangeVolume(R"re(tell application "iTunes" to set sound volume to \(sound volume \+ (-?[0-9]{1,10})\))re");

std::string Result(std::optional<SInt32> volume)
{
    if (!volume)
        return "error -600\tiTunes\tiTunes got an error: Application isn't running.";
    return "result " + std::to_string(*volume);
}

}

std::optional<std::string> AnswerVolumeScript(const std::string& script)
{
    enum class Kind { kRead, kSet, kChange } kind;
    long long value = 0;
    std::smatch match;
    if (script == kReadVolume) {
        kind = Kind::kRead;
    } else if (std::regex_match(script, match, kSetVolume) || std::regex_match(script, match, kChangeVolume)) {
        // Both patterns share the same prefix, so only the parenthesised form marks a change.
        kind = script.find("(sound volume") == std::string::npos ? Kind::kSet : Kind::kChange;
        value = std::stoll(match[1].str());
        // For example, "set sound volume to 9999999999" matches but exceeds INT_MAX and gets this
        // error.
        if (value < INT_MIN || value > INT_MAX)
            return "error -2702\t\tThe volume is not a 32-bit integer.";
    } else {
        return std::nullopt;
    }
    std::optional<pid_t> player;
    try {
        // FindPlayer may throw, and that is treated the same as finding no player.
        player = media_player::FindPlayer();
    } catch (const std::exception&) {
        // No runtime folder to be had: no player either.
    }
    if (!player)
        return Result(std::nullopt);
    switch (kind) {
    case Kind::kRead:
        return Result(media_player::GetVolume(*player));
    case Kind::kSet:
        return Result(media_player::SetVolume(*player, SInt32(value)));
    case Kind::kChange:
        return Result(media_player::ChangeVolume(*player, SInt32(value)));
    }
    return std::nullopt;
}

}

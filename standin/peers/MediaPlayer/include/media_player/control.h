#pragma once
// Reading and setting the stand-in media player's sound volume over its process socket. The
// player keeps one volume, 0...100 as the real player does: a setting outside is clamped.

#include "standin/core.h"

#include <optional>
#include <sys/types.h>

namespace media_player {

// The name the player registers under.
inline constexpr const char* kProcessName = "iTunes";

// The running player of this user, if any.
std::optional<pid_t> FindPlayer();

// Each answers the volume after the request; nullopt when the player does not run or does not
// answer within 10 seconds.
std::optional<SInt32> GetVolume(pid_t player);
std::optional<SInt32> SetVolume(pid_t player, SInt32 volume);
std::optional<SInt32> ChangeVolume(pid_t player, SInt32 delta);

}

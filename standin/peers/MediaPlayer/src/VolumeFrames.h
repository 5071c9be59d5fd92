#pragma once
// Volume frames: a request is one operation byte ('g' get, 's' set, 'd' change by) and a signed
// 32-bit value (big-endian); the reply is the volume afterwards as a signed 32-bit value.

#include "standin/process/socket.h"

namespace media_player {

inline constexpr FourCharCode kVolumeFrame = 'mpvo';
inline constexpr FourCharCode kVolumeReplyFrame = 'mpvr';
inline constexpr std::size_t kVolumeRequestSize = 5;

}

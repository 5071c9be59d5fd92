#pragma once
// Control frames: the command's words joined by newlines; the reply is "ok\n" or "error\n", then text.

#include "standin/process/socket.h"

namespace command_server {

inline constexpr FourCharCode kControlFrame = 'csct';
inline constexpr FourCharCode kControlReplyFrame = 'cscr';

}

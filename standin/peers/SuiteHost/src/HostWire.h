#pragma once
// The host program's frames on its process socket (payloads are UTF-8 text):
//   'SHst' (empty)         -> 'SHst' key=value lines, one fact a line (see README)
//   'SHdo' command line    -> 'SHdo' "ok" or "error <why>"; commands are words separated by spaces,
//                             the last argument taking the rest of the line

#include "standin/core.h"

namespace suitehost {

inline constexpr FourCharCode kStateFrame = 'SHst';
inline constexpr FourCharCode kCommandFrame = 'SHdo';

}

#pragma once
// One connection of the event server, on its streams: the greeting, then the message (everything
// up to the end of the client's stream, at most 1023 bytes), then its dispatch. Read time-outs
// and other errors of the library propagate, and what was read is then dropped.

#include "SocketCommandDispatcher.h"

#include <standin/opentop/streams.h>

#include <cstddef>

namespace qvx {

inline constexpr const char* kDeviceEventGreeting = "Welcome to the Trelvo input device event server ";
inline constexpr std::size_t kDeviceEventMessageMax = 1023;

void ServeEventConnection(ot::io::BufferedReader& reader, ot::io::OutputStreamWriter& writer,
                          SocketCommandDispatcher& app);

}

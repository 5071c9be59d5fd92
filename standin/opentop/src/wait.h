#pragma once
// Waiting on one descriptor, for the sockets' time-outs.

#include <cstddef>

namespace ot::net {

// Waits until `fd` reports one of `events`; false when `timeoutMS` (0: no limit) passes first.
// A failing poll throws SocketException.
bool WaitFor(int fd, short events, std::size_t timeoutMS);

}

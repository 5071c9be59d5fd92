#pragma once
// A peer that uses the helper's socket as it pleases (stalls, never reads, floods), and what the
// helper process spends meanwhile, for load tests and benchmarks.

#include "standin/process/socket.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace trelvo_helper::testing {

class RawPeer {
public:
    // Connects to the socket the runtime folder names for `pid`; throws std::system_error.
    explicit RawPeer(pid_t pid);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    int fd() const { return m_fd; }
    // Writes all of `bytes`, waiting as long as it takes; false once the helper has ended the connection.
    bool Write(const standin::Bytes& bytes);
    // Whether the helper has ended the connection, waiting up to `seconds` for it.
    bool ClosedByHelper(double seconds = 0) const;

private:
    int m_fd = -1;
};

// The frame of a control command, as TrelvoHelperControl sends it.
standin::Bytes ControlFrame(const std::vector<std::string>& words);
inline constexpr FourCharCode kControlReplyKind = 'hctr';

// Leaves a process record for `pid` in the runtime folder, as a crashed program or a forger
// would; `padding` zero bytes follow it (a sparse hole).
void WriteProcessRecord(pid_t pid, const std::string& name, const std::string& socket, std::size_t padding = 0);

struct ProcessUsage {
    double cpu_seconds = 0;     // user and system time so far
    std::size_t rss_bytes = 0;  // resident now
    std::size_t peak_rss_bytes = 0;
};
ProcessUsage UsageOf(pid_t pid);
std::size_t OpenDescriptors(pid_t pid);

}

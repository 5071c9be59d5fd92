#pragma once
// Whether the other end of a loopback TCP connection belongs to this process's user. The kernel's
// TCP table is asked (sock_diag netlink with the connection's exact addresses and ports, then
// /proc/net/tcp) for the socket at the far end; the servers refuse other users' connections and
// the senders treat another user's listener as nobody listening.

#include <standin/opentop/socket.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace qvx {

struct TcpEndpoint {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;
};

struct FarSocket {
    uid_t uid = 0;
    bool orphaned = false; // closed by its process: the table names no owner any more
};

// Whose the far end of a connection is; a far socket its process has already closed is gone, since
// the kernel no longer says whose it was.
enum class PeerOwner { kOurUser, kAnotherUser, kGone };

// The owner of the socket whose own end is `far` and that is connected to `near`; where no such
// connection exists yet, the listener on `far`. nullopt when the table holds neither.
std::optional<uid_t> FarSocketUid(TcpEndpoint near, TcpEndpoint far);
std::optional<FarSocket> FindFarSocket(TcpEndpoint near, TcpEndpoint far);
// The same search in the text of /proc/net/tcp.
std::optional<uid_t> FarSocketUidInTable(std::string_view table, TcpEndpoint near, TcpEndpoint far);
std::optional<FarSocket> FarSocketInTable(std::string_view table, TcpEndpoint near, TcpEndpoint far);

PeerOwner OwnerOfPeer(TcpEndpoint near, TcpEndpoint far);
PeerOwner OwnerOfPeer(const ot::net::Socket& connection);
PeerOwner OwnerOfPeer(int connectedSocket);

// Only kOurUser counts: false as well when the far socket cannot be found or is gone.
bool PeerIsOurUser(TcpEndpoint near, TcpEndpoint far);
bool PeerIsOurUser(const ot::net::Socket& connection);
// A connected IPv4 descriptor; false as well when its ends cannot be read.
bool PeerIsOurUser(int connectedSocket);

}

#pragma once
// One TCP socket of this host as the kernel's socket table (sock_diag netlink) describes it, asked
// by the socket's own address and the address it is connected to. IPv4 only.

#include "Descriptor.h"

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <sys/types.h>

namespace qvx {

struct TcpSocketState {
    uid_t uid = 0;
    int state = 0; // the kernel's TCP state number (1 established, 3 SYN received, 10 listening, ...)
    unsigned long inode = 0; // 0 when no process holds the socket
    std::uint32_t unread = 0; // received bytes its process has not read yet
    std::uint32_t unsent = 0; // bytes written and not yet acknowledged by the other end
};

struct SockDiagAnswer {
    bool asked = false; // false: the table could not be asked
    std::optional<TcpSocketState> socket; // nullopt when asked: no such socket
};

// Holds one netlink socket for any number of questions, asked one at a time.
class SockDiag {
public:
    SockDiag();
    SockDiagAnswer Ask(const sockaddr_in& source, const sockaddr_in& destination) const;

private:
    Descriptor m_netlink;
};

}

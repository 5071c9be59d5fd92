/*
 * Finds which user owns the far end of a local IPv4 TCP connection. FindFarSocket asks the netlink
 * table through SockDiag for the socket whose local end is the far endpoint. It polls briefly
 * while that socket is not yet accepted, and reads /proc/net/tcp only when the table cannot be
 * asked. OwnerOfPeer turns the answer into a PeerOwner by comparing the uid with the effective
 * uid. The other overloads take endpoints from a socket, and PeerIsOurUser reduces the result to a
 * bool.
 */
#include "PeerUser.h"

#include "SockDiag.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <netinet/tcp.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qvx {

namespace {

constexpr int kSynReceived = 3; // a connection the kernel has not finished accepting: no owner yet

// A socket without an inode is either waiting to be accepted (established) or closed by its
// process and still winding down (FIN_WAIT1, FIN_WAIT2, TIME_WAIT, CLOSE, LAST_ACK, CLOSING).
bool ClosedByItsProcess(int state, unsigned long inode)
{
    return inode == 0 && state >= 4 && state != 8 && state != 10 && state <= 11;
}

struct Found {
    bool asked = false; // false: the netlink table could not be asked
    std::optional<uid_t> uid;
    int state = 0;
    bool orphaned = false; // no process holds the socket any more
};

sockaddr_in Address(TcpEndpoint endpoint)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

Found AskSockDiag(TcpEndpoint near, TcpEndpoint far)
{
    // The far endpoint goes first: the socket asked for is the peer's, whose local end is far and
    // whose remote end is near.
    const SockDiagAnswer answer = SockDiag().Ask(Address(far), Address(near));
    Found found;
    found.asked = answer.asked;
    if (answer.socket) {
        found.uid = answer.socket->uid;
        found.state = answer.socket->state;
        found.orphaned = ClosedByItsProcess(answer.socket->state, answer.socket->inode);
    }
    return found;
}

std::string HexEndpoint(TcpEndpoint endpoint)
{
    // The table prints the address as the raw network-order word, the port in host order.
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", unsigned(htonl(endpoint.address)), unsigned(endpoint.port));
    return text;
}

std::optional<FarSocket> AskProcNetTcp(TcpEndpoint near, TcpEndpoint far)
{
    std::ifstream file("/proc/net/tcp");
    if (!file)
        return std::nullopt;
    const std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FarSocketInTable(table, near, far);
}

}

std::optional<FarSocket> FarSocketInTable(std::string_view table, TcpEndpoint near, TcpEndpoint far)
{
    const std::string farText = HexEndpoint(far);
    const std::string nearText = HexEndpoint(near);
    // The far port on address 0, as shown by a socket bound to every address.
    const std::string anyText = HexEndpoint({ 0, far.port });
    std::optional<FarSocket> listener;
    std::istringstream lines { std::string(table) };
    std::string line;
    std::getline(lines, line); // the column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned long uid = 0;
        unsigned long timeout = 0;
        unsigned long inode = 0;
        // Rows without these eight fields are skipped; a row whose timeout or inode does not parse
        // is not counted as orphaned.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
            continue;
        const bool orphaned = (fields >> timeout >> inode) && ClosedByItsProcess(int(std::strtol(state.c_str(), nullptr, 16)), inode);
        // An exact match returns at once unless its state is 03, the hex form of kSynReceived.
        // Otherwise the first 0A row on the far port is kept in listener and returned when no
        // exact match turns up.
        if (local == farText && remote == nearText && state != "03")
            return FarSocket { uid_t(uid), orphaned };
        if ((local == farText || local == anyText) && state == "0A" && !listener)
            listener = FarSocket { uid_t(uid), false };
    }
    return listener;
}

std::optional<uid_t> FarSocketUidInTable(std::string_view table, TcpEndpoint near, TcpEndpoint far)
{
    const auto found = FarSocketInTable(table, near, far);
    return found ? std::optional(found->uid) : std::nullopt;
}

std::optional<FarSocket> FindFarSocket(TcpEndpoint near, TcpEndpoint far)
{
    using namespace std::chrono;
    // Polls every millisecond for up to 200 ms while the peer socket is still in kSynReceived; a
    // socket found in any other state, or not found, ends the loop at once.
    const auto giveUp = steady_clock::now() + milliseconds(200);
    for (;;) {
        const Found found = AskSockDiag(near, far);
        // The /proc fallback is read once, without polling.
        if (!found.asked)
            return AskProcNetTcp(near, far);
        if (!found.uid || found.state != kSynReceived || steady_clock::now() >= giveUp) {
            // A socket still unaccepted at the deadline counts as not found.
            if (!found.uid || found.state == kSynReceived)
                return std::nullopt;
            return FarSocket { *found.uid, found.orphaned };
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
}

std::optional<uid_t> FarSocketUid(TcpEndpoint near, TcpEndpoint far)
{
    const auto found = FindFarSocket(near, far);
    return found ? std::optional(found->uid) : std::nullopt;
}

PeerOwner OwnerOfPeer(TcpEndpoint near, TcpEndpoint far)
{
    const auto found = FindFarSocket(near, far);
    // A socket no process holds reports root as its owner, whoever made it.
    if (found && found->orphaned)
        return PeerOwner::kGone;
    // A socket not found, or any uid other than the effective uid, gives kAnotherUser.
    return found && found->uid == geteuid() ? PeerOwner::kOurUser : PeerOwner::kAnotherUser;
}

PeerOwner OwnerOfPeer(const ot::net::Socket& connection)
{
    return OwnerOfPeer({ connection.getLocalAddress().hostOrder(), std::uint16_t(connection.getLocalPort()) },
                       { connection.getInetAddress().hostOrder(), std::uint16_t(connection.getPort()) });
}

PeerOwner OwnerOfPeer(int connectedSocket)
{
    sockaddr_in near {};
    sockaddr_in far {};
    socklen_t nearLength = sizeof near;
    socklen_t farLength = sizeof far;
    if (getsockname(connectedSocket, reinterpret_cast<sockaddr*>(&near), &nearLength) != 0
        || getpeername(connectedSocket, reinterpret_cast<sockaddr*>(&far), &farLength) != 0)
        return errno == ENOTCONN ? PeerOwner::kGone : PeerOwner::kAnotherUser;
    if (near.sin_family != AF_INET || far.sin_family != AF_INET)
        return PeerOwner::kAnotherUser;
    // Addresses and ports are turned to host order, the form that Address converts back.
    return OwnerOfPeer({ ntohl(near.sin_addr.s_addr), ntohs(near.sin_port) },
                       { ntohl(far.sin_addr.s_addr), ntohs(far.sin_port) });
}

bool PeerIsOurUser(TcpEndpoint near, TcpEndpoint far)
{
    // kGone answers false, like another user.
    return OwnerOfPeer(near, far) == PeerOwner::kOurUser;
}

bool PeerIsOurUser(const ot::net::Socket& connection)
{
    return OwnerOfPeer(connection) == PeerOwner::kOurUser;
}

bool PeerIsOurUser(int connectedSocket)
{
    return OwnerOfPeer(connectedSocket) == PeerOwner::kOurUser;
}

}

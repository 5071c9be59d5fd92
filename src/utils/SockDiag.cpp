/*
 * Asks the kernel's sock_diag netlink interface about one IPv4 TCP socket, named by its exact
 * source and destination addresses and ports. The netlink socket is opened once in the
 * constructor. If that open fails, every Ask reports that the table could not be asked. Each Ask
 * sends one request and reads a single reply datagram.
 */
#include "SockDiag.h"

#include <cerrno>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>

namespace qvx {

SockDiag::SockDiag() : m_netlink(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) { }

SockDiagAnswer SockDiag::Ask(const sockaddr_in& source, const sockaddr_in& destination) const
{
    if (m_netlink.get() < 0)
        return {};
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // All TCP states are accepted. Addresses and ports are copied in network order, as sockaddr_in
    // holds them, and no cookie is given, so the kernel matches on them alone.
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = source.sin_port;
    message.request.id.idiag_dport = destination.sin_port;
    message.request.id.idiag_src[0] = source.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = destination.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (sendto(m_netlink.get(), &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return {};
    alignas(nlmsghdr) char reply[8192];
    // There is only one read. A reply holding neither an error nor a socket entry leaves asked
    // false, the same as a failed send or read.
    const ssize_t received = recv(m_netlink.get(), reply, sizeof reply, 0);
    if (received < 0)
        return {};
    unsigned int remaining = unsigned(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
        if (header->nlmsg_type == NLMSG_ERROR) {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
            // No such socket is an answer; any other error leaves the question unanswered.
            return { error->error == -ENOENT, std::nullopt };
        }
        if (header->nlmsg_type == SOCK_DIAG_BY_FAMILY
            && header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* entry = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            return { true, TcpSocketState { entry->idiag_uid, entry->idiag_state, entry->idiag_inode,
                                            entry->idiag_rqueue, entry->idiag_wqueue } };
        }
    }
    return {};
}

}

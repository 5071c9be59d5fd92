/*
 * Implements a listening TCP socket on a non-blocking descriptor. bind creates and listens, accept
 * waits through WaitFor and then accepts, and shutdown or close end it. m_fd and m_shutDown are
 * atomics, so a shutdown from another thread is seen by a waiting accept, which checks them again
 * after each wake.
 */
#include "standin/opentop/exception.h"
#include "wait.h"
#include "standin/opentop/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ot::net {

ServerSocket::~ServerSocket()
{
    close();
}

void ServerSocket::setReuseAddress(bool on)
{
    m_reuseAddress = on;
}

void ServerSocket::bind(int port, int backlog, const InetAddress* address)
{
    if (m_fd >= 0)
        throw SocketException("server socket already bound");
    if (port < 0 || port > 65535)
        throw SocketException("invalid port " + std::to_string(port));
    // Non-blocking, so accept4 returns EAGAIN instead of stalling when a client reported by the
    // wait has already gone.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw SocketException(ErrnoMessage("socket", errno));
    const int reuse = m_reuseAddress ? 1 : 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(std::uint16_t(port));
    // A null address binds the loopback only, not every interface.
    local.sin_addr.s_addr = htonl(address ? address->hostOrder() : InetAddress::Loopback().hostOrder());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0
        || listen(fd, backlog > 0 ? backlog : SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        throw SocketException(ErrnoMessage("bind", error));
    }
    // With port 0 the kernel picks the port; getsockname reads it back so getLocalPort reports the
    // real number.
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    // The descriptor is stored only after everything succeeded, so a failed bind leaves the object
    // unbound and able to bind again.
    m_fd = fd;
}

int ServerSocket::descriptor()
{
    const int fd = m_fd;
    if (fd < 0 || m_shutDown)
        throw SocketException("server socket closed");
    return fd;
}

RefPtr<Socket> ServerSocket::accept()
{
    const int fd = descriptor();
    for (;;) {
        if (!WaitFor(fd, POLLIN, m_timeout))
            throw InterruptedIOException("Accept timed out");
        // Checked again after the wait: a shutdown during the wait wakes it, and this then throws
        // SocketException instead of accepting.
        descriptor();
        const int connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            return MakeRef<Socket>(connection);
        // The client may have given up between poll and accept (the listener does not block).
        if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
            continue;
        throw SocketException(ErrnoMessage("accept", errno));
    }
}

void ServerSocket::shutdown()
{
    // The flag is set before the descriptor is shut down, so an accept woken by the shutdown
    // already sees it.
    m_shutDown = true;
    const int fd = m_fd;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void ServerSocket::close()
{
    // exchange ensures the descriptor is closed only once, even when close is called repeatedly or
    // from the destructor afterwards.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

ServerSocketFactory* ServerSocketFactory::GetDefault()
{
    static ServerSocketFactory factory;
    return &factory;
}

RefPtr<ServerSocket> ServerSocketFactory::createServerSocket()
{
    return MakeRef<ServerSocket>();
}

}

/*
 * Connects IPv4 TCP stream sockets with an optional time-out and keeps the descriptor together
 * with the local and remote addresses. connect opens a non-blocking socket so that WaitFor can
 * bound the attempt, then makes it blocking again before storing it in m_fd. A negative m_fd marks
 * an unconnected socket: connectedFd throws on it, and close returns to it. SocketFactory hands
 * out new unconnected sockets from one process-wide instance.
 */
#include "standin/opentop/exception.h"
#include "standin/opentop/socket.h"
#include "wait.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ot::net {

namespace {

sockaddr_in ToSockaddr(const InetAddress& address, int port)
{
    sockaddr_in result {};
    result.sin_family = AF_INET;
    // htons puts the port into network byte order; connect has already limited it to 1-65535, so
    // the narrowing cast keeps its value.
    result.sin_port = htons(std::uint16_t(port));
    result.sin_addr.s_addr = htonl(address.hostOrder());
    return result;
}

// Waits for a non-blocking connect; 0 or the errno value it ended with.
int FinishConnect(int fd, std::size_t timeoutMS)
{
    // A non-blocking connect reports itself done, whether it worked or failed, by becoming
    // writable; a time-out becomes ETIMEDOUT so connect handles it like any other error code.
    if (!WaitFor(fd, POLLOUT, timeoutMS))
        return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of the connect attempt, 0 when it succeeded.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

}

Socket::Socket(int connectedFd) : m_fd(connectedFd)
{
    // The object takes over the descriptor it is given; the destructor closes it.
    learnAddresses();
}

Socket::~Socket()
{
    close();
}

void Socket::connect(const InetAddress& address, int port, std::size_t timeoutMS)
{
    if (m_fd >= 0)
        throw SocketException("socket already connected");
    if (port <= 0 || port > 65535)
        throw SocketException("invalid port " + std::to_string(port));
    // Non-blocking, so ::connect returns EINPROGRESS instead of waiting without limit;
    // SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw SocketException(ErrnoMessage("socket", errno));
    const sockaddr_in target = ToSockaddr(address, port);
    int error = 0;
    // WaitFor throws when poll fails, and without this catch the new descriptor would stay open.
    try {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            error = errno;
            if (error == EINPROGRESS)
                error = FinishConnect(fd, timeoutMS);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (error != 0) {
        ::close(fd);
        // A time-out gets its own exception type, so callers can tell it from a refused or
        // unreachable target.
        if (error == ETIMEDOUT)
            throw SocketTimeoutException("connect timed out");
        throw SocketException(ErrnoMessage("connect", error));
    }
    // Blocking again; receive applies its own time-out through WaitFor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // m_fd is set only on success, so a failed connect leaves the socket unconnected and connect
    // may be called again.
    m_fd = fd;
    learnAddresses();
}

void Socket::learnAddresses()
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    // When a lookup fails, the earlier address and port stay as they were.
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_local = InetAddress(ntohl(address.sin_addr.s_addr));
        m_localPort = ntohs(address.sin_port);
    }
    // Reset because getsockname may have changed length.
    length = sizeof address;
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_remote = InetAddress(ntohl(address.sin_addr.s_addr));
        m_remotePort = ntohs(address.sin_port);
    }
}

int Socket::connectedFd() const
{
    if (m_fd < 0)
        throw SocketException("socket not connected");
    return m_fd;
}

void Socket::shutdownOutput()
{
    // ENOTCONN is accepted, so ending output on a connection that is already gone does not throw.
    if (::shutdown(connectedFd(), SHUT_WR) != 0 && errno != ENOTCONN)
        throw SocketException(ErrnoMessage("shutdown", errno));
}

void Socket::shutdown()
{
    // Unlike close, this keeps the descriptor open; it does nothing when not connected.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void Socket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 stored, a second close, such as the destructor's after an explicit one, does
    // nothing.
    m_fd = -1;
}

SocketFactory* SocketFactory::GetDefault()
{
    // A function-local static, made on the first call; C++ makes its initialization thread-safe.
    static SocketFactory factory;
    return &factory;
}

RefPtr<Socket> SocketFactory::createSocket()
{
    return MakeRef<Socket>();
}

}

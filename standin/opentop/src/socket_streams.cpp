/*
 * Links Socket to its stream classes and carries out their reads and writes. The stream getters
 * check that the socket is connected and wrap it in a stream that holds a reference to it. receive
 * waits for data with the socket's time-out before each recv; send repeats until every byte has
 * gone out.
 */
#include "socket_streams.h"

#include "wait.h"

#include "standin/opentop/exception.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace ot::net {

RefPtr<io::InputStream> Socket::getInputStream()
{
    // Called only for its check: it throws when the socket is not connected.
    connectedFd();
    return MakeRef<SocketInputStream>(RefPtr<Socket>(this));
}

RefPtr<io::OutputStream> Socket::getOutputStream()
{
    connectedFd();
    return MakeRef<SocketOutputStream>(RefPtr<Socket>(this));
}

long Socket::receive(io::Byte* buffer, std::size_t length)
{
    const int fd = connectedFd();
    if (length == 0)
        return 0;
    for (;;) {
        // A time-out of 0 waits without limit.
        if (!WaitFor(fd, POLLIN, m_timeout))
            throw InterruptedIOException("Read timed out");
        const ssize_t got = recv(fd, buffer, length, 0);
        if (got > 0)
            return long(got);
        // recv returns 0 when the peer has ended its side.
        if (got == 0)
            return io::InputStream::EndOfFile;
        if (errno == EINTR || errno == EAGAIN)
            continue;
        throw SocketException(ErrnoMessage("recv", errno));
    }
}

void Socket::send(const io::Byte* data, std::size_t length)
{
    const int fd = connectedFd();
    while (length > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            throw SocketException(ErrnoMessage("send", errno));
        }
        // Partial sends advance the data: 1000 bytes with 600 sent leaves 400 for the next pass.
        data += sent;
        length -= std::size_t(sent);
    }
}

}

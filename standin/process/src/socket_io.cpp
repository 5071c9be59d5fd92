/*
 * Socket helpers: reads the peer's credentials, writes a whole buffer with waits when the socket
 * is full, and builds a Unix socket address from a path.
 */
#include "socket_io.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace standin {

std::optional<ucred> PeerCredentials(int fd)
{
    ucred cred {};
    socklen_t length = sizeof cred;
    // SO_PEERCRED gives the pid, uid and gid the peer had when it connected.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return std::nullopt;
    return cred;
}

bool WriteAll(int fd, const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Each stall waits up to 1000 ms for room. A timeout or poll error gives up and
            // returns false, so part of the buffer may already be sent.
            pollfd p { fd, POLLOUT, 0 };
            if (poll(&p, 1, 1000) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

sockaddr_un AddressFor(const std::filesystem::path& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The test is >= so the terminating nul still fits.
    if (text.size() >= sizeof address.sun_path)
        throw std::length_error("socket path too long: " + text);
    // Copies the nul too; the zeroed address would hold it anyway.
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

}

#include "socket_io.h"
#include "standin/process/registry.h"

#include <cerrno>
#include <cmath>
#include <poll.h>
#include <unistd.h>

namespace standin {

std::unique_ptr<ProcessChannel> ProcessChannel::Open(pid_t pid)
{
    std::optional<ProcessRecord> record;
    try {
        record = FindProcess(pid);
    } catch (const RuntimeDirError&) {
        return nullptr;
    }
    if (!record)
        return nullptr;
    sockaddr_un address {};
    try {
        address = AddressFor(record->socket);
    } catch (const std::length_error&) {
        return nullptr;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    // A record can outlive its process and its pid be reused: only the process itself may listen.
    auto cred = PeerCredentials(fd);
    if (!cred || cred->uid != getuid() || cred->pid != pid) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ProcessChannel>(new ProcessChannel(fd));
}

ProcessChannel::~ProcessChannel() { ::close(m_fd); }

bool ProcessChannel::Send(const Frame& frame)
{
    if (m_closed)
        return false;
    if (WriteAll(m_fd, EncodeFrame(frame)))
        return true;
    // Part of a frame may have gone out: nothing after it could be read correctly.
    ::shutdown(m_fd, SHUT_RDWR);
    m_closed = true;
    return false;
}

std::optional<Frame> ProcessChannel::Buffered()
{
    if (m_oversized)
        return std::nullopt;
    try {
        auto frame = m_reader.Next();
        if (!frame)
            m_reader.Compact();
        return frame;
    } catch (const std::length_error&) {
        m_oversized = true;
        return std::nullopt;
    }
}

bool ProcessChannel::ReadSome(int flags)
{
    UInt8 chunk[16 * 1024];
    ssize_t n = ::recv(m_fd, chunk, sizeof chunk, flags);
    if (n > 0) {
        m_reader.Append(chunk, std::size_t(n));
        return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
        m_closed = true;
    return false;
}

std::optional<Frame> ProcessChannel::Receive(std::optional<double> deadline)
{
    for (;;) {
        if (auto frame = Buffered())
            return frame;
        if (m_closed || m_oversized)
            return std::nullopt;
        int wait_ms = -1;
        if (deadline) {
            double remaining = *deadline - Clock::Now();
            if (remaining <= 0)
                return std::nullopt;
            // Under the virtual clock the deadline moves only when a test advances it: look again soon.
            wait_ms = Clock::IsVirtual() ? 1 : int(std::ceil(remaining * 1000));
        }
        pollfd p { m_fd, POLLIN, 0 };
        int ready = ::poll(&p, 1, wait_ms);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready > 0)
            ReadSome(0);
    }
}

std::optional<Frame> ProcessChannel::TryReceive()
{
    for (;;) {
        if (auto frame = Buffered())
            return frame;
        if (m_closed || m_oversized)
            return std::nullopt;
        // One call instead of a poll and a read: the delivery of every device message passes here.
        if (!ReadSome(MSG_DONTWAIT) && (m_closed || errno != EINTR))
            return std::nullopt;
    }
}

}

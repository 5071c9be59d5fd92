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
    auto cred = PeerCredentials(fd);
    if (!cred || cred->uid != getuid()) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ProcessChannel>(new ProcessChannel(fd));
}

ProcessChannel::~ProcessChannel() { ::close(m_fd); }

bool ProcessChannel::Send(const Frame& frame) { return WriteAll(m_fd, EncodeFrame(frame)); }

std::optional<Frame> ProcessChannel::Receive(std::optional<double> deadline)
{
    for (;;) {
        try {
            if (auto frame = DecodeFrame(m_buffer))
                return frame;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
        if (m_closed)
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
        if (ready <= 0)
            continue;
        UInt8 chunk[4096];
        ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0)
            m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            m_closed = true;
    }
}

std::optional<Frame> ProcessChannel::TryReceive()
{
    for (;;) {
        try {
            if (auto frame = DecodeFrame(m_buffer))
                return frame;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
        if (m_closed)
            return std::nullopt;
        pollfd p { m_fd, POLLIN, 0 };
        if (::poll(&p, 1, 0) <= 0)
            return std::nullopt;
        UInt8 chunk[4096];
        ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0)
            m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            m_closed = true;
    }
}

}

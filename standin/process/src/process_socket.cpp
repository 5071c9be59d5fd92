/*
 * Keeps a process-wide table of message handlers keyed by frame kind, and runs the Unix-socket
 * listener that accepts peers. Accept runs from the run loop and takes every waiting peer whose
 * uid matches this user. It puts each connection in the shared Connections table before starting
 * it. When descriptors run out, listening stops and a timer turns it back on. The destructor stops
 * the loop sources before closing the socket, then closes every open connection.
 */
#include "process_socket_server.h"
#include "socket_connection.h"
#include "socket_io.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace standin {

namespace {

std::mutex g_kinds_mutex;
// The map is built on first use, so registrations from static initializers find it ready.
std::map<FourCharCode, std::shared_ptr<MessageHandler>>& Kinds()
{
    static std::map<FourCharCode, std::shared_ptr<MessageHandler>> kinds;
    return kinds;
}

// How long the listener rests when the process is out of descriptors.
constexpr double kAcceptPause = 0.1;

}

// The shared_ptr copy keeps a handler alive for a call in progress even if it is unregistered or
// replaced meanwhile.
std::shared_ptr<MessageHandler> HandlerFor(FourCharCode kind)
{
    std::lock_guard lock(g_kinds_mutex);
    auto it = Kinds().find(kind);
    return it == Kinds().end() ? nullptr : it->second;
}

void RegisterMessageKind(FourCharCode kind, MessageHandler handler)
{
    std::lock_guard lock(g_kinds_mutex);
    // A second registration for the same kind replaces the first.
    Kinds()[kind] = std::make_shared<MessageHandler>(std::move(handler));
}

void UnregisterMessageKind(FourCharCode kind)
{
    std::lock_guard lock(g_kinds_mutex);
    Kinds().erase(kind);
}

ProcessSocketServer::ProcessSocketServer(std::filesystem::path path, RunLoop& loop)
    : m_path(std::move(path))
    , m_loop(loop)
{
    sockaddr_un address = AddressFor(m_path);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    ::unlink(m_path.c_str());
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_fd, 64) != 0) {
        int error = errno;
        ::close(m_fd);
        throw std::system_error(error, std::generic_category(), "bind " + m_path.string());
    }
    ::chmod(m_path.c_str(), 0600);
    // The callback captures this, so the destructor removes this source before anything else.
    m_source = m_loop.AddFd(m_fd, POLLIN, [this](short) { Accept(); });
}

ProcessSocketServer::~ProcessSocketServer()
{
    m_loop.RemoveFd(m_source);
    m_loop.RemoveTimer(m_resume_timer);
    ::close(m_fd);
    ::unlink(m_path.c_str());
    // The connections are closed outside the lock because each Close takes the same mutex itself
    // to leave the table.
    std::map<const Connection*, std::shared_ptr<SocketConnection>> open;
    {
        std::lock_guard lock(m_connections->mutex);
        open.swap(m_connections->open);
    }
    for (auto& [key, connection] : open)
        connection->Close();
}

void ProcessSocketServer::Accept()
{
    for (;;) {
        // The listening socket is non-blocking, so the loop drains every waiting peer and ends on
        // EAGAIN.
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // The waiting peer stays queued, so the socket would wake the loop again at once.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseAccepting();
            return;
        }
        auto cred = PeerCredentials(fd);
        if (!cred || cred->uid != getuid()) {
            ::close(fd); // only this user's processes may talk to us
            continue;
        }
        // The connection holds only a weak pointer to the table, so it outlives the server without
        // keeping the table alive.
        auto connection = std::make_shared<SocketConnection>(fd, cred->pid, m_loop, m_connections);
        {
            std::lock_guard lock(m_connections->mutex);
            m_connections->open[connection.get()] = connection;
        }
        connection->Start();
    }
}

void ProcessSocketServer::PauseAccepting()
{
    m_loop.RemoveFd(m_source);
    m_source = 0;
    // Each wake-up removes the timer id first, so the destructor does not remove a timer that has
    // already fired.
    m_resume_timer = m_loop.AddTimer(Clock::Now() + kAcceptPause, 0, [this] {
        m_resume_timer = 0;
        m_source = m_loop.AddFd(m_fd, POLLIN, [this](short) { Accept(); });
    });
}

}

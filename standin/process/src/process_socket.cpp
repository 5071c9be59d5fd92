#include "process_socket_server.h"
#include "socket_io.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace standin {

namespace {

std::mutex g_kinds_mutex;
std::map<FourCharCode, std::shared_ptr<MessageHandler>>& Kinds()
{
    static std::map<FourCharCode, std::shared_ptr<MessageHandler>> kinds;
    return kinds;
}

std::shared_ptr<MessageHandler> HandlerFor(FourCharCode kind)
{
    std::lock_guard lock(g_kinds_mutex);
    auto it = Kinds().find(kind);
    return it == Kinds().end() ? nullptr : it->second;
}

}

void RegisterMessageKind(FourCharCode kind, MessageHandler handler)
{
    std::lock_guard lock(g_kinds_mutex);
    Kinds()[kind] = std::make_shared<MessageHandler>(std::move(handler));
}

void UnregisterMessageKind(FourCharCode kind)
{
    std::lock_guard lock(g_kinds_mutex);
    Kinds().erase(kind);
}

class SocketConnection final : public Connection {
public:
    SocketConnection(int fd, pid_t peer, RunLoop& loop, std::weak_ptr<ProcessSocketServer::Connections> owner)
        : m_fd(fd)
        , m_peer(peer)
        , m_loop(loop)
        , m_owner(std::move(owner))
    {
    }
    ~SocketConnection() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void Start()
    {
        std::weak_ptr<SocketConnection> weak = std::static_pointer_cast<SocketConnection>(shared_from_this());
        m_source = m_loop.AddFd(m_fd, POLLIN, [weak](short) {
            if (auto self = weak.lock())
                self->Readable();
        });
    }

    bool Send(const Frame& frame) override
    {
        std::lock_guard lock(m_write_mutex);
        return m_fd >= 0 && !m_closed && WriteAll(m_fd, EncodeFrame(frame));
    }
    pid_t peer_pid() const override { return m_peer; }
    void OnClose(std::function<void()> callback) override { m_on_close.push_back(std::move(callback)); }

    void Close() override
    {
        if (m_closed)
            return;
        m_closed = true;
        auto keep = shared_from_this();
        m_loop.RemoveFd(m_source);
        ::shutdown(m_fd, SHUT_RDWR);
        for (auto& callback : m_on_close) {
            try {
                callback();
            } catch (...) {
            }
        }
        m_on_close.clear();
        if (auto owner = m_owner.lock()) {
            std::lock_guard lock(owner->mutex);
            owner->open.erase(this);
        }
    }

private:
    void Readable()
    {
        auto keep = shared_from_this();
        UInt8 chunk[4096];
        for (;;) {
            ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0) {
                m_buffer.insert(m_buffer.end(), chunk, chunk + n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            m_eof = true;
            break;
        }
        try {
            while (!m_closed) {
                auto frame = DecodeFrame(m_buffer);
                if (!frame)
                    break;
                if (auto handler = HandlerFor(frame->kind))
                    (*handler)(*this, std::move(*frame));
            }
        } catch (const std::exception&) {
            m_eof = true; // a malformed stream or a failing handler ends the connection
        }
        if (m_eof)
            Close();
    }

    int m_fd;
    pid_t m_peer;
    RunLoop& m_loop;
    std::weak_ptr<ProcessSocketServer::Connections> m_owner;
    RunLoop::Id m_source = 0;
    Bytes m_buffer;
    bool m_eof = false;
    bool m_closed = false;
    std::mutex m_write_mutex;
    std::vector<std::function<void()>> m_on_close;
};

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
    m_source = m_loop.AddFd(m_fd, POLLIN, [this](short) { Accept(); });
}

ProcessSocketServer::~ProcessSocketServer()
{
    m_loop.RemoveFd(m_source);
    ::close(m_fd);
    ::unlink(m_path.c_str());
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
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto cred = PeerCredentials(fd);
        if (!cred || cred->uid != getuid()) {
            ::close(fd); // only this user's processes may talk to us
            continue;
        }
        auto connection = std::make_shared<SocketConnection>(fd, cred->pid, m_loop, m_connections);
        {
            std::lock_guard lock(m_connections->mutex);
            m_connections->open[connection.get()] = connection;
        }
        connection->Start();
    }
}

}

/*
 * Serves the command port on the main run loop. Accept adds a watched, owned Connection for each
 * client. Read gathers bytes until the client ends its stream or the limit is reached, then stops
 * watching the connection. Respond logs the request and acts on the scripted reply. Drop looks a
 * connection up by descriptor, unwatches it, closes it and frees it. Run-loop callbacks hold a raw
 * Connection pointer or a descriptor, so a connection lives until Drop erases it.
 */
#include "RequestService.h"

#include "standin/core.h"
#include "standin/loop.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace command_server {

namespace {

constexpr std::size_t kRequestMax = 1023;
// A request held without an answer is let go after this long.
constexpr double kHoldSeconds = 5.0;

}

struct RequestService::Connection {
    int fd = -1;
    // A watch of 0 means the connection is no longer watched, so Drop must not remove it again.
    standin::RunLoop::Id watch = 0;
    std::string request;
};

RequestService::RequestService(int port, const ReplyScript& script) : m_script(script)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(std::uint16_t(port));
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The destructor does not run when the constructor throws, so the socket is closed here before
    // throwing.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(m_listener, SOMAXCONN) != 0) {
        const int error = errno;
        close(m_listener);
        throw std::system_error(error, std::generic_category(), "bind port " + std::to_string(port));
    }
    m_watch = standin::RunLoop::Main().AddFd(m_listener, POLLIN, [this](short) { Accept(); });
}

RequestService::~RequestService()
{
    standin::RunLoop::Main().RemoveFd(m_watch);
    close(m_listener);
    while (!m_connections.empty())
        Drop(m_connections.back()->fd);
}

void RequestService::Accept()
{
    // A failed accept is ignored; the listener stays watched for the next client.
    const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    connection->watch = standin::RunLoop::Main().AddFd(fd, POLLIN, [this, raw](short) { Read(*raw); });
    m_connections.push_back(std::move(connection));
}

void RequestService::Read(Connection& connection)
{
    char buffer[kRequestMax];
    // Only the remaining room is asked for, so a request never exceeds kRequestMax bytes; a read
    // of 0 means the client ended its stream.
    const ssize_t got = recv(connection.fd, buffer, kRequestMax - connection.request.size(), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0)
        connection.request.append(buffer, std::size_t(got));
    if (got > 0 && connection.request.size() < kRequestMax)
        return;
    // Whatever the outcome, reading is over: the request is complete, full, or the read failed.
    standin::RunLoop::Main().RemoveFd(connection.watch);
    connection.watch = 0;
    if (got < 0) {
        Drop(connection.fd);
        return;
    }
    Respond(connection);
}

void RequestService::Respond(Connection& connection)
{
    // The request is logged before its reply is chosen, so even closed or held requests appear in
    // the log.
    m_requests.push_back(connection.request);
    if (m_print) {
        std::printf("request: %s\n", connection.request.c_str());
        std::fflush(stdout);
    }
    const Reply& reply = m_script.For(connection.request);
    const int fd = connection.fd;
    auto& loop = standin::RunLoop::Main();
    switch (reply.kind) {
    case Reply::Kind::kClose:
        Drop(fd);
        break;
    case Reply::Kind::kNever:
        // The connection stays open without an answer until the timer drops it.
        loop.AddTimer(standin::Clock::Now() + kHoldSeconds, 0, [this, fd] { Drop(fd); });
        break;
    case Reply::Kind::kAnswer: {
        // The lambda copies the text, so a later script change does not alter a pending answer.
        // MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
        auto answer = [this, fd, text = reply.text] {
            send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            Drop(fd);
        };
        if (reply.delayMS > 0)
            loop.AddTimer(standin::Clock::Now() + reply.delayMS / 1000.0, 0, answer);
        else
            answer();
        break;
    }
    }
}

void RequestService::Drop(int fd)
{
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [fd](const auto& connection) { return connection->fd == fd; });
    // Timers capture only the descriptor, so a connection that was already dropped is simply
    // skipped here.
    if (found == m_connections.end())
        return;
    if ((*found)->watch)
        standin::RunLoop::Main().RemoveFd((*found)->watch);
    close(fd);
    m_connections.erase(found);
}

}

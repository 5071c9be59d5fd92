/*
 * Implements the runtime test helpers. RecordingDispatcher collects messages under a mutex and
 * wakes waiters through a condition variable. TraceLog points the global tracer at a file and
 * later scans its lines for a tag. EventServer runs a DeviceEventManager on a bound socket until
 * Stop. The plain-socket clients, the free-port search and the fork-and-setuid runner serve tests
 * that need exact control of connections or a second user. BytesReachingAnotherUsersListener
 * combines two pipes, a sender thread and RunAsOtherUser.
 */
#include "support/runtime_support.h"

#include <standin/opentop/tracer.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace runtime_test {

void WritePortPreference(const trelvo::test::TempEnvironment& env, const std::string& appId, int defaultPort,
    long long port)
{
    fs::create_directories(env.home() / "Library/Preferences");
    // The key is "Port " followed by the default port, for example "Port 5000" holding the integer
    // to use instead.
    std::ofstream(env.home() / "Library/Preferences" / (appId + ".plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Port " << defaultPort
        << "</key><integer>" << port << "</integer></dict></plist>";
}

void RecordingDispatcher::processSocketCommand(char* message)
{
    // The hook runs before the lock is taken, so a hook that blocks or sleeps delays the dispatch
    // without holding up readers of the recorded messages.
    if (onDispatch)
        onDispatch();
    std::lock_guard lock(m_mutex);
    m_messages.emplace_back(message);
    m_threads.push_back(std::this_thread::get_id());
    // Wakes every WaitFor caller, and each one re-checks its own count.
    m_arrived.notify_all();
}

std::vector<std::string> RecordingDispatcher::WaitFor(std::size_t count, double seconds)
{
    std::unique_lock lock(m_mutex);
    // Returns when the count is reached or the time runs out, so the caller gets whatever arrived,
    // possibly fewer than count messages.
    m_arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_messages.size() >= count; });
    return m_messages;
}

std::vector<std::string> RecordingDispatcher::Messages()
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<std::thread::id> RecordingDispatcher::Threads()
{
    std::lock_guard lock(m_mutex);
    return m_threads;
}

TraceLog::TraceLog(const fs::path& file) : m_file(file)
{
    // The helper is configured to flush each line to the given file, which Lines and Has read
    // back.
    ot::Tracer::SetTracer(ot::MakeRef<ot::TraceHelper>("Trelvo orbimenu Helper", "flush file=" + file.string()));
    ot::Tracer::SetLevel(60);
    ot::Tracer::Enable(true);
}

TraceLog::~TraceLog()
{
    // Tracing is disabled before the tracer is cleared, so no line is sent to a tracer that is
    // being removed.
    ot::Tracer::Enable(false);
    ot::Tracer::SetTracer(nullptr);
}

std::vector<std::string> TraceLog::Lines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool TraceLog::Has(short level, const std::string& text) const
{
    // Lines carry a section-and-level tag, for example "[16:60] " for level 60; the text must
    // appear at or after that tag.
    const std::string tag = "[16:" + std::to_string(level) + "] ";
    for (const auto& line : Lines()) {
        const auto at = line.find(tag);
        if (at != std::string::npos && line.find(text, at) != std::string::npos)
            return true;
    }
    return false;
}

namespace {

ot::RefPtr<ot::net::ServerSocket> BoundSocket(int port)
{
    auto socket = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    // Address reuse lets a port that was just closed be bound again at once.
    socket->setReuseAddress(true);
    socket->bind(port);
    return socket;
}

}

EventServer::EventServer(RecordingDispatcher& app, int port) : EventServer(app, BoundSocket(port))
{
}

EventServer::EventServer(RecordingDispatcher& app, ot::RefPtr<ot::net::ServerSocket> socket)
{
    // The 2000 ms timeout is set on the socket before the manager takes it.
    socket->setSoTimeout(2000);
    m_port = socket->getLocalPort();
    m_manager = ot::MakeRef<qvx::DeviceEventManager>(
        socket, qvx::SocketMessageSink([&app](char* message) { app.processSocketCommand(message); }));
    m_manager->start();
}

EventServer::~EventServer()
{
    // Stop is guarded by m_stopped, so calling it explicitly and then destroying the server stops
    // the manager only once.
    Stop();
}

// The manager is stopped, joined and then waited on for open connections, in that order; a
// repeated call does nothing and returns about 0 ms.
std::chrono::milliseconds EventServer::Stop()
{
    const auto start = std::chrono::steady_clock::now();
    if (!m_stopped) {
        m_stopped = true;
        m_manager->stop();
        m_manager->join();
        m_manager->waitForConnections();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

sockaddr_in Loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Exchange Converse(int port, const std::string& message, bool endSending, double seconds)
{
    Exchange exchange;
    const auto start = std::chrono::steady_clock::now();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = Loopback(port);
    // If the connection fails, nothing is sent and the exchange stays empty with ended false.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (endSending)
            shutdown(fd, SHUT_WR);
        // The deadline counts from before the connect, so connecting uses up part of the time
        // allowed.
        const auto deadline = start + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd waiting { fd, POLLIN, 0 };
            // A timeout or poll error stops reading without marking the stream ended.
            if (left.count() <= 0 || poll(&waiting, 1, int(left.count())) <= 0)
                break;
            char buffer[512];
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            // Both end of stream (0) and a receive error count as the server ending the stream.
            if (got <= 0) {
                exchange.ended = true;
                break;
            }
            exchange.received.append(buffer, std::size_t(got));
        }
    }
    close(fd);
    exchange.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return exchange;
}

// Ports the kernel hands out for outgoing connections can be taken by any test's client between
// our check and the server's bind, so the search stays below that range.
int FreePort()
{
    int ephemeralLow = 32768;
    // Reads the lower bound of the ephemeral range and keeps 32768 if the file is missing.
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeralLow;
    const int low = 10000;
    // With the lower bound 32768 the range is 10000 to 32767; a lower bound under 11000 still
    // gives 1000 ports, 10000 to 10999.
    return FreePort(low, low + std::max(1000, ephemeralLow - low) - 1);
}

int FreePort(int low, int high)
{
    const int span = high - low + 1;
    // Seeded from the process id so that parallel test processes start at different ports; the
    // atomic counter moves every call and thread on to new ports.
    static std::atomic<unsigned> next { getpid() * 7919u };
    for (int tries = 0; tries < span; ++tries) {
        // Consecutive counter values taken modulo span step through the range one port after
        // another.
        const int port = low + int(next.fetch_add(1) % unsigned(span));
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(port);
        // The probe binds without address reuse and closes at once, so another process can still
        // take the port before the caller binds it.
        const bool free = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (free)
            return port;
    }
    throw std::runtime_error("no free loopback port from " + std::to_string(low) + " to " + std::to_string(high));
}

std::optional<int> RunAsOtherUser(const std::function<int()>& body, std::string& why)
{
    // Only root can change to uid 65534, so other runs return nullopt with the reason filled in.
    if (geteuid() != 0) {
        why = "changing to another user needs root; this run is uid " + std::to_string(geteuid());
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        alarm(10); // a child that waits for nothing ends
        // The group is changed first, because once the user id is dropped the process can no
        // longer change its group. A body must not return 125, since that status is read as the
        // change having failed.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(125);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125) {
        why = "setuid(65534) failed in the child";
        return std::nullopt;
    }
    // A child ended by a signal, such as the 10-second alarm, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

namespace runtime_test {

int RawConnect(int port, int receiveBuffer)
{
    // The descriptor is closed again whenever the connection fails, so callers get either a
    // connected descriptor or -1.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Before connecting, or the window already offered to the server does not shrink with it.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in target = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return fd;
    close(fd);
    return -1;
}

int RawBind(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in local = Loopback(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
        return fd;
    close(fd);
    return -1;
}

int RawReadToEnd(int fd)
{
    int total = 0;
    char buffer[256];
    // Each wait allows 5 s on its own, so a slow trickle of data can take longer in total; a
    // timeout returns -1 even after some bytes arrived.
    for (;;) {
        pollfd waiting { fd, POLLIN, 0 };
        if (poll(&waiting, 1, 5000) <= 0)
            return -1;
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return total;
        total += int(got);
    }
}

std::string RawExchange(int fd, const std::string& request)
{
    // A negative descriptor or a partial send counts as failure and gives an empty reply.
    if (fd < 0 || send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return "";
    pollfd waiting { fd, POLLIN, 0 };
    if (poll(&waiting, 1, 5000) <= 0)
        return "";
    char reply[500];
    // A single receive of up to 500 bytes, so a longer reply or one split across segments comes
    // back cut short.
    const ssize_t got = recv(fd, reply, sizeof reply, 0);
    return got > 0 ? std::string(reply, std::size_t(got)) : "";
}

std::string RawRequest(int port, const std::string& request)
{
    // RawExchange already returns an empty reply for a failed connection (-1), so only a real
    // descriptor needs closing.
    const int fd = RawConnect(port);
    std::string reply = RawExchange(fd, request);
    if (fd >= 0)
        close(fd);
    return reply;
}

// The child listener writes to the ready pipe once it listens; only then does the sender thread
// call send. The child then reports the byte count of its first connection through the result
// pipe.
std::optional<int> BytesReachingAnotherUsersListener(int port, const std::function<void()>& send, std::string& why)
{
    int ready[2], result[2];
    if (pipe(ready) != 0 || pipe(result) != 0) {
        why = "no pipe";
        return std::nullopt;
    }
    auto sender = std::async(std::launch::async, [&] {
        char go;
        if (read(ready[0], &go, 1) == 1)
            send();
    });
    // The lambda runs in the forked child, whose 3, 4 and 5 exit codes tell apart a failed bind or
    // listen, a failed ready signal and a failed report.
    const auto status = RunAsOtherUser([&] {
        const int own = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(own, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in local = Loopback(port);
        if (bind(own, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || listen(own, 4) != 0)
            return 3;
        if (write(ready[1], "g", 1) != 1)
            return 4;
        const int got = RawReadToEnd(accept(own, nullptr, nullptr));
        return write(result[1], &got, sizeof got) == ssize_t(sizeof got) ? 0 : 5;
    }, why);
    // Closing the parent's write end lets the sender's read see end of file when no child wrote
    // the signal, so send is skipped and the thread ends.
    close(ready[1]);
    sender.get();
    close(ready[0]);
    int got = -2;
    // The count is read only after a child that exited with 0, so a failing child never leaves
    // this read waiting on the pipe.
    const bool reported = status && *status == 0 && read(result[0], &got, sizeof got) == ssize_t(sizeof got);
    close(result[0]);
    close(result[1]);
    if (!status)
        return std::nullopt;
    // -3 means the listener ran but reported no count; -1 from the child means its read timed out.
    if (!reported)
        return -3;
    return got;
}

}

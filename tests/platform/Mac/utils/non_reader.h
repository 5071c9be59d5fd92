#pragma once
// A same-user client that sends command requests and never reads a reply, and what other clients
// of the same server see meanwhile. Plain system calls; blocking, so a server on this thread's
// loop must be served by the caller meanwhile.

#include "SockDiag.h"
#include "support/runtime_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace non_reader {

struct Figures {
    bool closedByServer = false;
    double secondsToClose = -1;
    std::size_t bytesSent = 0;
    // Replies the server made that neither its nor the client's kernel buffers held when the
    // flood ended: what it kept queued itself.
    std::size_t repliesHeldByServer = 0;
    bool serverEndSeen = false;
    int othersAsked = 0;
    int othersAnswered = 0;
    int othersAnsweredInTime = 0;
    double worstAnswerMs = 0;
};

inline void Print(const char* server, const Figures& f)
{
    std::printf("%s: non-reader sent %zu bytes, %s after %.2f s, the server holding %zu bytes of replies; "
                "other clients %d/%d answered, %d within 100 ms, slowest %.1f ms\n",
        server, f.bytesSent, f.closedByServer ? "closed by the server" : "still connected", f.secondsToClose,
        f.repliesHeldByServer, f.othersAnswered, f.othersAsked, f.othersAnsweredInTime, f.worstAnswerMs);
    if (!f.serverEndSeen)
        std::printf("%s: the kernel never showed the server's end of the non-reader's connection\n", server);
    std::fflush(stdout);
}

// A server held by the non-reader keeps every other client waiting, while a loaded machine now and
// then leaves any process unscheduled for 100 ms or more (a shared build machine held one that only
// slept for up to 230 ms): every other client must be answered, and all but one in 50 within 100 ms.
inline bool OthersServed(const Figures& f)
{
    return f.othersAnswered == f.othersAsked && f.othersAnsweredInTime >= f.othersAsked - f.othersAsked / 50;
}

// Replies a server may keep for a client that does not take them, beyond what the kernel holds:
// a few hundred replies are fine; four times as many as the servers keep means it never closes.
inline constexpr std::size_t kMostRepliesHeld = 64 * 1024;

// The kernel's queues of one TCP socket on this host, asked by its addresses (sock_diag).
struct Queues {
    std::uint32_t unread = 0;
    std::uint32_t unsent = 0;
};

class SocketQueues {
public:
    // The socket bound to `local` and connected to `remote`; nullopt when there is none.
    std::optional<Queues> Of(const sockaddr_in& local, const sockaddr_in& remote) const
    {
        const auto found = mTable.Ask(local, remote).socket;
        if (!found)
            return std::nullopt;
        return Queues { found->unread, found->unsent };
    }

private:
    qvx::SockDiag mTable;
};

inline sockaddr_in Name(int fd, int (*get)(int, sockaddr*, socklen_t*))
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    get(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

inline std::size_t Unread(int fd)
{
    int bytes = 0;
    return ioctl(fd, FIONREAD, &bytes) == 0 ? std::size_t(bytes) : 0;
}

inline std::size_t Unacknowledged(int fd)
{
    int bytes = 0;
    return ioctl(fd, TIOCOUTQ, &bytes) == 0 ? std::size_t(bytes) : 0;
}

// Floods `port` with `request`, each sent once the server has read the one before: a server reads
// whatever has arrived as one request and answers each read once, so requests it reads together
// make one reply, and how many merge would depend on how the machine schedules it. The flood ends
// when the server closes the connection or keeps more than kMostRepliesHeld of its replies, however
// long that takes, or when the server has read nothing for `seconds`. Meanwhile another client
// asks `request` every 20 ms on connections of its own, expecting `reply`, and goes on for 0.3 s
// after the non-reader is closed.
inline Figures Run(int port, const std::string& request, const std::string& reply, double seconds)
{
    using Clock = std::chrono::steady_clock;
    Figures figures;
    // A small window, so the server's side fills sooner.
    const int fd = runtime_test::RawConnect(port, 4096);
    if (fd < 0)
        return figures;
    const sockaddr_in client = Name(fd, getsockname);
    const sockaddr_in server = Name(fd, getpeername);
    const auto start = Clock::now();
    const auto stalled = std::chrono::duration<double>(seconds);
    std::atomic<bool> closed { false };
    std::atomic<bool> ended { false };
    std::atomic<std::size_t> sent { 0 };
    std::atomic<double> closedAfter { -1 };
    std::thread writer([&] {
        const SocketQueues queues;
        auto lastRead = start;
        while (Clock::now() - lastRead < stalled) {
            pollfd state { fd, POLLOUT | POLLRDHUP, 0 };
            if (poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                closed = true;
                break;
            }
            // Read once the server's kernel has taken it all and the server has read it all.
            const auto serverEnd = queues.Of(server, client);
            const bool unseen = !serverEnd && !figures.serverEndSeen;
            if ((serverEnd && (serverEnd->unread > 0 || Unacknowledged(fd) > 0)) || unseen) {
                if (unseen && Clock::now() - start > std::chrono::seconds(2))
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            // A server end that is gone answers the next request with a reset.
            if (serverEnd) {
                lastRead = Clock::now();
                figures.serverEndSeen = true;
                const std::size_t made = sent / request.size() * reply.size();
                const std::size_t inKernels = Unread(fd) + serverEnd->unsent;
                figures.repliesHeldByServer = made > inKernels ? made - inKernels : 0;
                if (figures.repliesHeldByServer > kMostRepliesHeld)
                    break;
            }
            const ssize_t n = send(fd, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                sent += std::size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                closed = true;
                break;
            }
        }
        if (closed)
            closedAfter = std::chrono::duration<double>(Clock::now() - start).count();
        ended = true;
    });
    Clock::time_point closedSeen {};
    while (!ended || (closed && Clock::now() - closedSeen < std::chrono::milliseconds(300))) {
        if (closed && closedSeen == Clock::time_point {})
            closedSeen = Clock::now();
        const auto asked = Clock::now();
        const std::string got = runtime_test::RawRequest(port, request);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
        ++figures.othersAsked;
        figures.worstAnswerMs = std::max(figures.worstAnswerMs, ms);
        if (got == reply) {
            ++figures.othersAnswered;
            figures.othersAnsweredInTime += ms < 100;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    writer.join();
    close(fd);
    figures.closedByServer = closed;
    figures.secondsToClose = closedAfter;
    figures.bytesSent = sent;
    return figures;
}

}

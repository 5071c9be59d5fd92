#pragma once
// A same-user client that sends command requests as fast as it can and never reads a reply, and
// what other clients of the same server see meanwhile. Plain system calls; blocking, so a server on
// this thread's loop must be served by the caller meanwhile.

#include "support/runtime_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace non_reader {

struct Figures {
    bool closedByServer = false;
    double secondsToClose = -1;
    std::size_t bytesSent = 0;
    int othersAsked = 0;
    int othersAnswered = 0;
    int othersAnsweredInTime = 0;
    double worstAnswerMs = 0;
};

inline void Print(const char* server, const Figures& f)
{
    std::printf("%s: non-reader sent %zu bytes, %s after %.2f s; other clients %d/%d answered, %d within 100 ms, "
                "slowest %.1f ms\n",
        server, f.bytesSent, f.closedByServer ? "closed by the server" : "still connected", f.secondsToClose,
        f.othersAnswered, f.othersAsked, f.othersAnsweredInTime, f.worstAnswerMs);
    std::fflush(stdout);
}

// A server held by the non-reader keeps every other client waiting, while a loaded machine now and
// then leaves any process unscheduled for 100 ms or more (a shared build machine held one that only
// slept for up to 230 ms): every other client must be answered, and all but one in 50 within 100 ms.
inline bool OthersServed(const Figures& f)
{
    return f.othersAnswered == f.othersAsked && f.othersAnsweredInTime >= f.othersAsked - f.othersAsked / 50;
}

// A server reads whatever has arrived as one request and answers it once, so requests sent faster
// than a busy server reads them merge and the replies never pile up. Each request therefore waits
// for its reply to show in the receive queue; once that queue is full the replies are out of
// sight, and a slower fixed pace takes over.
class RequestPacer {
public:
    explicit RequestPacer(int fd)
        : mFd(fd)
    {
    }

    void AfterRequest()
    {
        using Clock = std::chrono::steady_clock;
        if (mRepliesOutOfSight) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        const auto giveUp = Clock::now() + std::chrono::milliseconds(2);
        for (;;) {
            const int waiting = Waiting();
            if (waiting > mWaiting) {
                mWaiting = waiting;
                return;
            }
            if (Clock::now() > giveUp) {
                mRepliesOutOfSight = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }

private:
    int Waiting() const
    {
        int bytes = 0;
        return ioctl(mFd, FIONREAD, &bytes) == 0 ? bytes : 0;
    }

    int mFd;
    int mWaiting = 0;
    bool mRepliesOutOfSight = false;
};

// Floods `port` with `request` for up to `seconds` while another client asks `request` every 20 ms
// on connections of its own, expecting `reply`. Asking goes on for 0.3 s after the non-reader is
// closed.
inline Figures Run(int port, const std::string& request, const std::string& reply, double seconds)
{
    using Clock = std::chrono::steady_clock;
    Figures figures;
    // A small window, so the server's side fills sooner.
    const int fd = runtime_test::RawConnect(port, 4096);
    if (fd < 0)
        return figures;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    std::atomic<bool> closed { false };
    std::atomic<std::size_t> sent { 0 };
    std::atomic<double> closedAfter { -1 };
    RequestPacer pacer(fd);
    std::thread writer([&] {
        while (Clock::now() < deadline) {
            pollfd state { fd, POLLOUT | POLLRDHUP, 0 };
            if (poll(&state, 1, 50) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                closed = true;
                break;
            }
            if (!(state.revents & POLLOUT))
                continue;
            const ssize_t n = send(fd, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += std::size_t(n);
                pacer.AfterRequest();
            }
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                closed = true;
                break;
            }
        }
        if (closed)
            closedAfter = std::chrono::duration<double>(Clock::now() - start).count();
    });
    Clock::time_point closedSeen {};
    while (Clock::now() < deadline) {
        if (closed && closedSeen == Clock::time_point {})
            closedSeen = Clock::now();
        if (closed && Clock::now() - closedSeen > std::chrono::milliseconds(300))
            break;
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

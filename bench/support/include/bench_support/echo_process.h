#pragma once
// A baseline peer in another process: a child that listens on a Unix stream socket and echoes what
// each of its connections sends until the connection closes. A round trip either over one kept connection
// or over a new connection each time (connect, request, reply, close).

#include "bench_support/paired.h"

#include <csignal>
#include <poll.h>
#include <cstddef>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench_support {

class EchoProcess {
public:
    EchoProcess()
    {
        // An abstract address: nothing to remove afterwards.
        const std::string name = "trelvo-bench-echo-" + std::to_string(getpid());
        m_address.sun_family = AF_UNIX;
        name.copy(m_address.sun_path + 1, sizeof m_address.sun_path - 2);
        m_addressLength = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&m_address), m_addressLength) != 0
            || listen(listener, SOMAXCONN) != 0) {
            if (listener >= 0)
                close(listener);
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            Serve(listener);
        }
        close(listener);
        if (m_child > 0)
            m_kept = Connect();
    }
    ~EchoProcess()
    {
        if (m_kept >= 0)
            close(m_kept);
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }
    EchoProcess(const EchoProcess&) = delete;
    EchoProcess& operator=(const EchoProcess&) = delete;

    bool running() const { return m_kept >= 0; }

    // `size` bytes there and back over the kept connection.
    Sample RoundTrip(std::size_t size)
    {
        m_message.resize(size);
        return Timed([&] { return Exchange(m_kept); }, "the echo failed");
    }

    // The same over a new connection, closed afterwards.
    Sample ConnectedRoundTrip(std::size_t size)
    {
        m_message.resize(size);
        return Timed([&] {
            const int fd = Connect();
            const bool ok = fd >= 0 && Exchange(fd);
            if (fd >= 0)
                close(fd);
            return ok;
        }, "the echo failed");
    }

private:
    // Only system calls here: the child of a process with threads.
    [[noreturn]] static void Serve(int listener)
    {
        constexpr nfds_t kMost = 16;
        pollfd watched[kMost] = { { listener, POLLIN, 0 } };
        nfds_t count = 1;
        char buffer[4096];
        for (;;) {
            if (poll(watched, count, -1) < 0)
                continue;
            for (nfds_t i = count; i-- > 1;) {
                if (!watched[i].revents)
                    continue;
                const ssize_t got = read(watched[i].fd, buffer, sizeof buffer);
                if (got <= 0 || write(watched[i].fd, buffer, std::size_t(got)) != got) {
                    close(watched[i].fd);
                    watched[i] = watched[--count];
                }
            }
            if (watched[0].revents && count < kMost) {
                const int connection = accept(listener, nullptr, nullptr);
                if (connection >= 0)
                    watched[count++] = { connection, POLLIN, 0 };
            }
        }
    }

    int Connect() const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&m_address), m_addressLength) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    bool Exchange(int fd)
    {
        if (write(fd, m_message.data(), m_message.size()) != ssize_t(m_message.size()))
            return false;
        for (std::size_t done = 0; done < m_message.size();) {
            const ssize_t got = read(fd, m_message.data() + done, m_message.size() - done);
            if (got <= 0)
                return false;
            done += std::size_t(got);
        }
        return true;
    }

    sockaddr_un m_address {};
    socklen_t m_addressLength = 0;
    pid_t m_child = -1;
    int m_kept = -1;
    std::vector<char> m_message;
};

}

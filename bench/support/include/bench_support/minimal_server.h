#pragma once
// A minimal command server on a free loopback port, on a thread of its own: it reads a request
// (to the end of the client's sending, or one read) and answers "PIResult=0". The baseline of the
// command round-trip benchmarks.

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench_support {

class MinimalServer {
public:
    enum class Reading { toEnd, once };

    explicit MinimalServer(Reading reading = Reading::toEnd) : m_reading(reading)
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
        listen(m_listener, SOMAXCONN);
        socklen_t length = sizeof local;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~MinimalServer()
    {
        m_running = false;
        m_thread.join();
        close(m_listener);
    }
    MinimalServer(const MinimalServer&) = delete;
    MinimalServer& operator=(const MinimalServer&) = delete;
    int port() const { return m_port; }

private:
    void Serve()
    {
        while (m_running) {
            pollfd waiting { m_listener, POLLIN, 0 };
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            const int connection = accept(m_listener, nullptr, nullptr);
            char buffer[1024];
            if (m_reading == Reading::toEnd) {
                while (recv(connection, buffer, sizeof buffer, 0) > 0) {
                }
            } else {
                recv(connection, buffer, sizeof buffer, 0);
            }
            send(connection, "PIResult=0", 10, MSG_NOSIGNAL);
            close(connection);
        }
    }

    Reading m_reading;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_running { true };
    std::thread m_thread;
};

}

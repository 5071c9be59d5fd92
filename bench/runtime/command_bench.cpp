// One command round trip of the command client to a minimal server on loopback, against a bare
// connect + request + reply + close with plain sockets to the same server as the baseline.

#include "CommandClient.h"
#include "testsupport/temp_environment.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads each request to its end and answers "PIResult=0".
class MinimalServer {
public:
    MinimalServer()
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
            while (recv(connection, buffer, sizeof buffer, 0) > 0) {
            }
            send(connection, "PIResult=0", 10, MSG_NOSIGNAL);
            close(connection);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_running { true };
    std::thread m_thread;
};

struct Setting {
    trelvo::test::TempEnvironment env;
    MinimalServer server;
    Setting()
    {
        std::filesystem::create_directories(env.home() / "Library/Preferences");
        std::ofstream(env.home() / "Library/Preferences/com.karvesta.trelvo.psplugin.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Port 5540</key><integer>"
            << server.port() << "</integer></dict></plist>";
    }
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

void BM_BareExchange(benchmark::State& state)
{
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(Shared().server.port()));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (auto _ : state) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
        send(fd, "Menu=File>Open", 14, MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char reply[500];
        if (recv(fd, reply, sizeof reply - 1, 0) != 10)
            state.SkipWithError("no reply");
        close(fd);
    }
}
BENCHMARK(BM_BareExchange)->UseRealTime();

void BM_SendMenuCommand(benchmark::State& state)
{
    Shared();
    qvx::CommandClient client;
    for (auto _ : state) {
        if (client.SendMenuCommand("Photoshop", "Menu=File>Open") != 0)
            state.SkipWithError("command failed");
    }
}
BENCHMARK(BM_SendMenuCommand)->UseRealTime();

}

BENCHMARK_MAIN();

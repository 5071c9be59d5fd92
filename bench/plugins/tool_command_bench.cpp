// One "Tool" command round trip to the page-layout plug-in's command server (its parser choosing a
// tool of the host model), against the same exchange with a minimal loopback server that answers
// without parsing, as the baseline. Each server runs on a thread of its own; the benchmark's thread
// is the client (connect, request, reply, close).

#include "CorvantCommands.h"
#include "CorvantPISocketsMac.h"

#include "standin/cf.h"
#include "support/runtime_support.h"
#include "standin/pagelayout/model.h"
#include "testsupport/temp_environment.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers each connection's first request with "PIResult=0".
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
            if (recv(connection, buffer, sizeof buffer, 0) > 0)
                send(connection, "PIResult=0", 10, MSG_NOSIGNAL);
            close(connection);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_running { true };
    std::thread m_thread;
};

// The plug-in's server and the host model, on a thread whose run loop serves them.
class PlugInServer {
public:
    PlugInServer()
    {
        std::promise<void> ready;
        m_thread = std::thread([this, &ready] {
            standin::pagelayout::Model::Reset();
            standin::pagelayout::Model::SetTools(standin::pagelayout::Model::DefaultTools());
            PISocketServer server(WPICallback, short(m_port));
            PISocketServer::start();
            m_loop = CFRunLoopGetCurrent();
            ready.set_value();
            CFRunLoopRun();
            PISocketServer::stop();
        });
        ready.get_future().wait();
    }
    ~PlugInServer()
    {
        CFRunLoopStop(m_loop);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    const int m_port = runtime_test::FreePort();
    CFRunLoopRef m_loop = nullptr;
    std::thread m_thread;
};

struct Setting {
    trelvo::test::TempEnvironment env;
    MinimalServer minimal;
    PlugInServer plugIn;
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

bool Exchange(int port, const char* request, std::size_t length)
{
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
    send(fd, request, length, MSG_NOSIGNAL);
    char reply[64];
    const ssize_t got = recv(fd, reply, sizeof reply, 0);
    close(fd);
    return got == 10 && std::string_view(reply, 10) == "PIResult=0";
}

void BM_MinimalServerExchange(benchmark::State& state)
{
    const int port = Shared().minimal.port();
    for (auto _ : state) {
        if (!Exchange(port, "Tool=2", 6))
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_MinimalServerExchange)->UseRealTime();

void BM_ToolCommandToThePlugIn(benchmark::State& state)
{
    const int port = Shared().plugIn.port();
    for (auto _ : state) {
        if (!Exchange(port, "Tool=2", 6))
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_ToolCommandToThePlugIn)->UseRealTime();

}

BENCHMARK_MAIN();

// One "Tool" command round trip to the page-layout plug-in's command server (its parser choosing a
// tool of the host model), against the same exchange with a minimal loopback server that answers
// without parsing, as the baseline, the two in turns. Each server runs on a thread of its own; the
// benchmark's thread is the client (connect, request, reply, close).

#include "CorvantCommands.h"
#include "CorvantPISocketsMac.h"

#include "bench_support/minimal_server.h"
#include "bench_support/paired.h"
#include "standin/cf.h"
#include "standin/pagelayout/model.h"
#include "support/runtime_support.h"
#include "testsupport/temp_environment.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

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
    bench_support::MinimalServer minimal { bench_support::MinimalServer::Reading::once };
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

// Each iteration: one exchange with the plug-in's server and one with the minimal server.
void BM_ToolCommandToThePlugIn(benchmark::State& state)
{
    Setting& setting = Shared();
    const auto exchange = [](int port) {
        return bench_support::Timed([port] { return Exchange(port, "Tool=2", 6); }, "no reply");
    };
    bench_support::MeasurePaired(state, [&] { return exchange(setting.plugIn.port()); },
        [&] { return exchange(setting.minimal.port()); });
}
BENCHMARK(BM_ToolCommandToThePlugIn)->Unit(benchmark::kMicrosecond)->UseManualTime();

}

// One command round trip of the command client to a minimal server on loopback, against a bare
// connect + request + reply + close with plain sockets to the same server as the baseline, the two
// in turns.

#include "CommandClient.h"
#include "testsupport/temp_environment.h"

#include "bench_support/minimal_server.h"
#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Setting {
    trelvo::test::TempEnvironment env;
    bench_support::MinimalServer server;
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

bool BareExchange(const sockaddr_in& target)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    send(fd, "Menu=File>Open", 14, MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char reply[500];
    const bool answered = recv(fd, reply, sizeof reply - 1, 0) == 10;
    close(fd);
    return answered;
}

// Each iteration: one command through the client and one bare exchange.
void BM_SendMenuCommand(benchmark::State& state)
{
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(Shared().server.port()));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    qvx::CommandClient client;
    const auto command = [&] {
        return bench_support::Timed([&] { return client.SendMenuCommand("Photoshop", "Menu=File>Open") == 0; },
            "command failed");
    };
    bench_support::MeasurePaired(state, command,
        [&] { return bench_support::Timed([&] { return BareExchange(target); }, "no reply"); });
}
BENCHMARK(BM_SendMenuCommand)->Unit(benchmark::kMicrosecond)->UseManualTime();

}

// EventServerProbe [--log PATH]: the event server in a process of its own, for load tests. Serves
// on a free loopback port, traces as the core does (to PATH, with the core's log settings), prints
// "ready <port>", counts the messages it dispatches and answers the frame
// 'prbq' on its process socket with "dispatched=N distinct=N repeated=N peak_threads=N vmhwm_kb=N".

#include "App.h"
#include "DeviceEventManager.h"

#include <standin/loop.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

class CountingDispatcher {
public:
    void processSocketCommand(char* message)
    {
        std::lock_guard lock(m_mutex);
        ++m_counts[message];
    }

    std::string Report()
    {
        std::lock_guard lock(m_mutex);
        long total = 0, repeated = 0;
        for (const auto& [message, count] : m_counts) {
            total += count;
            repeated += count > 1;
        }
        return "dispatched=" + std::to_string(total) + " distinct=" + std::to_string(m_counts.size())
            + " repeated=" + std::to_string(repeated);
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_counts;
};

long StatusField(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--log")
        qvx::App::startTrace(argv[2]);

    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    CountingDispatcher app;
    auto socket = ot::net::ServerSocketFactory::GetDefault()->createServerSocket();
    socket->setReuseAddress(true);
    socket->bind(0);
    socket->setSoTimeout(2000);
    auto manager = ot::MakeRef<qvx::DeviceEventManager>(
        socket, qvx::SocketMessageSink([&app](char* message) { app.processSocketCommand(message); }));
    manager->start();

    std::atomic<bool> sampling { true };
    std::atomic<long> peakThreads { 0 };
    std::thread sampler([&] {
        while (sampling) {
            const long threads = StatusField("Threads");
            if (threads > peakThreads)
                peakThreads = threads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    auto registration = standin::RegisterProcess("EventServerProbe", 'EvPr', "org.trelvo.test.EventServerProbe");
    standin::RegisterMessageKind('prbq', [&](standin::Connection& connection, standin::Frame) {
        const std::string report = app.Report() + " peak_threads=" + std::to_string(peakThreads.load())
            + " vmhwm_kb=" + std::to_string(StatusField("VmHWM"));
        connection.Send({ 'prbr', standin::Bytes(report.begin(), report.end()) });
    });
    std::printf("ready %d\n", socket->getLocalPort());
    std::fflush(stdout);
    standin::RunLoop::Main().Run(); // until SIGTERM ends the process
    return 0;
}

// CommandServer: stands in for an application whose plug-in serves the command protocol.
//
//   CommandServer --name PROCESS_NAME [--port PORT] [--print-requests yes]
//
// Registers under PROCESS_NAME, serves the command port on 127.0.0.1 when one is given (each request
// also printed as "request: <bytes>" when asked), and is
// scripted and read over its process socket (command_server/control.h). Prints "ready" once it serves.

#include "ControlService.h"
#include "standin/loop.h"
#include "standin/loop/termination.h"
#include "standin/process/registry.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: CommandServer --name PROCESS_NAME [--port PORT] [--print-requests yes]\n");
    return 2;
}

}

int main(int argc, char** argv)
{
    std::string name;
    int port = 0;
    bool printRequests = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string value = argv[i + 1];
        if (std::strcmp(argv[i], "--name") == 0) {
            name = value;
        } else if (std::strcmp(argv[i], "--port") == 0) {
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || end != value.data() + value.size() || port <= 0 || port > 65535)
                return Usage();
        } else if (std::strcmp(argv[i], "--print-requests") == 0 && value == "yes") {
            printRequests = true;
        } else {
            return Usage();
        }
    }
    if (name.empty() || argc % 2 == 0)
        return Usage();

    // SIGTERM and SIGINT end the loop, so the record goes with the process.
    const int signals = standin::BlockTerminationSignals();

    auto& loop = standin::RunLoop::Main();
    try {
        auto registration = standin::RegisterProcess(name, 'CmSv', "org.trelvo.standin.CommandServer");
        command_server::ReplyScript script;
        std::unique_ptr<command_server::RequestService> service;
        if (port)
            service = std::make_unique<command_server::RequestService>(port, script);
        if (service && printRequests)
            service->PrintRequests();
        command_server::InstallControl(script, service.get(), [&loop] { loop.Stop(); });
        standin::RunUntilTerminated(loop, signals);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "CommandServer: %s\n", error.what());
        return 1;
    }
    return 0;
}

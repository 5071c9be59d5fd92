// RegistrationServer: stands in for the registration web service, on 127.0.0.1 only.
//
//   RegistrationServer --folder DIR [--script FILE] [--certificate PEM --key PEM]
//                      [--lifetime SECONDS] [--connection-timeout SECONDS]
//
// Serves the endpoint files of DIR, answers as the script file says (read again at every request)
// and records every request in its log in the runtime folder, also readable over its process socket. Prints "port N" (an ephemeral port),
// "log PATH" and then "ready". Ends after its lifetime (default 600 s), on the quit event, or on
// SIGTERM or SIGINT.

#include "HttpService.h"

#include <standin/ae.h>
#include <standin/ae/receive.h>
#include <standin/core.h>
#include <standin/loop.h>
#include <standin/loop/termination.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: RegistrationServer --folder DIR [--script FILE] [--certificate PEM --key PEM] "
                         "[--lifetime SECONDS] [--connection-timeout SECONDS]\n");
    return 2;
}

bool ReadSeconds(const std::string& text, double& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 && value <= 86400;
}

}

int main(int argc, char** argv)
{
    registration_server::ServiceSettings settings;
    double lifetime = 600;
    if (argc % 2 == 0)
        return Usage();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--folder")
            settings.folder = value;
        else if (option == "--script")
            settings.script = value;
        else if (option == "--certificate")
            settings.certificate = value;
        else if (option == "--key")
            settings.key = value;
        else if (option == "--lifetime" && ReadSeconds(value, lifetime))
            continue;
        else if (option == "--connection-timeout" && ReadSeconds(value, settings.connectionTimeout))
            continue;
        else
            return Usage();
    }
    if (settings.folder.empty() || settings.certificate.empty() != settings.key.empty())
        return Usage();

    const int signals = standin::BlockTerminationSignals();
    auto& loop = standin::RunLoop::Main();
    try {
        auto registration = standin::RegisterProcess("RegistrationServer", 'RgSv', "org.trelvo.standin.RegistrationServer");
        auto log = std::make_shared<registration_server::RequestLog>(
            standin::RuntimeDir() / ("RegistrationServer-" + std::to_string(getpid()) + ".log"));
        registration_server::HttpService service(settings, log);
        standin::ae::InstallHandler(kCoreEventClass, kAEQuitApplication, [&loop](const AppleEvent&, AppleEvent&) {
            loop.Post([&loop] { loop.Stop(); });
            return OSErr(noErr);
        });
        // The log, over the process socket: a 'RGrq' frame is answered by one with the whole log, or
        // by an empty 'RGer' when it no longer fits a frame.
        standin::RegisterMessageKind('RGrq', [log](standin::Connection& connection, standin::Frame) {
            std::ifstream in(log->file(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.size() > standin::kMaxFramePayload)
                connection.Send({ 'RGer', {} });
            else
                connection.Send({ 'RGrq', standin::Bytes(text.begin(), text.end()) });
        });
        loop.AddTimer(standin::Clock::Now() + lifetime, 0, [&loop] { loop.Stop(); });
        std::printf("port %d\nlog %s\n", service.port(), log->file().c_str());
        std::fflush(stdout);
        standin::RunUntilTerminated(loop, signals);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "RegistrationServer: %s\n", error.what());
        return 1;
    }
    return 0;
}

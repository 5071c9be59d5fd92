// SuiteHostControl: asks a running SuiteHost for its state or gives it a command.
//
//   SuiteHostControl [--pid N | --signature XXXX] state
//   SuiteHostControl [--pid N | --signature XXXX] <command words…>
//
// Without --pid, the host is the registered process with the signature (default "8BIM").
// Prints the answer; exits 1 when the host answers an error or cannot be reached.

#include "HostWire.h"

#include "standin/process/registry.h"
#include "standin/process/socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: SuiteHostControl [--pid N | --signature XXXX] state | <command…>\n");
    return 2;
}

OSType Code(const std::string& text)
{
    return OSType(UInt8(text[0])) << 24 | OSType(UInt8(text[1])) << 16 | OSType(UInt8(text[2])) << 8 | UInt8(text[3]);
}

}

int main(int argc, char** argv)
{
    pid_t pid = 0;
    std::string signature = "8BIM";
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        if (std::strcmp(argv[arg], "--pid") == 0)
            pid = pid_t(std::atoi(argv[arg + 1]));
        else if (std::strcmp(argv[arg], "--signature") == 0 && std::strlen(argv[arg + 1]) == 4)
            signature = argv[arg + 1];
        else
            break;
    }
    if (arg >= argc)
        return Usage();
    std::string command;
    for (int i = arg; i < argc; ++i)
        command.append(i > arg ? " " : "").append(argv[i]);
    try {
        if (!pid)
            for (const auto& record : standin::ListProcesses())
                if (record.signature == Code(signature))
                    pid = record.pid;
        auto channel = pid ? standin::ProcessChannel::Open(pid) : nullptr;
        if (!channel) {
            std::fprintf(stderr, "SuiteHostControl: no host is running\n");
            return 1;
        }
        const bool state = command == "state";
        const FourCharCode kind = state ? suitehost::kStateFrame : suitehost::kCommandFrame;
        const std::string payload = state ? std::string() : command;
        if (!channel->Send({kind, standin::Bytes(payload.begin(), payload.end())}))
            return 1;
        auto reply = channel->Receive(standin::Clock::Now() + 10.0);
        if (!reply)
            return 1;
        const std::string text(reply->payload.begin(), reply->payload.end());
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (text.empty() || text.back() != '\n')
            std::fputc('\n', stdout);
        return !state && text.rfind("error", 0) == 0 ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "SuiteHostControl: %s\n", error.what());
        return 1;
    }
}

// WindowControl NAME COMMAND ...: drives the windows of the registered process of that name over
// its process socket, as a person at the screen would:
//   hotkey KEYCODE [MODIFIERS]   presses a system hot key
//   move H V                     moves the mouse to the global point
//   elsewhere H V                presses the mouse in another application at the global point
//   snapshot FOLDER              writes a PNG of each visible window, printing their paths
// Exit status 0 when the process took the input (a hot key that matched, a point that was read).

#include <standin/core.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>
#include <standin/toolkit/pointer_input.h>
#include <standin/toolkit/remote.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: WindowControl NAME hotkey KEYCODE [MODIFIERS] | move H V | elsewhere H V | snapshot FOLDER\n");
    return 2;
}

standin::Bytes Point16(const char* h, const char* v)
{
    standin::Bytes payload;
    standin::PutU16(payload, UInt16(SInt16(std::atoi(h))));
    standin::PutU16(payload, UInt16(SInt16(std::atoi(v))));
    return payload;
}

}

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string name = argv[1];
    const std::string command = argv[2];
    standin::Frame request;
    if (command == "hotkey" && argc <= 5) {
        request.kind = standin::toolkit::kHotKeyFrame;
        standin::PutU32(request.payload, UInt32(std::strtoul(argv[3], nullptr, 0)));
        standin::PutU32(request.payload, argc == 5 ? UInt32(std::strtoul(argv[4], nullptr, 0)) : 0);
    } else if ((command == "move" || command == "elsewhere") && argc == 5) {
        request.kind = command == "move" ? standin::toolkit::kMouseMoveFrame : standin::toolkit::kClickElsewhereFrame;
        request.payload = Point16(argv[3], argv[4]);
    } else if (command == "snapshot" && argc == 4) {
        request.kind = standin::toolkit::kSnapshotFrame;
        request.payload.assign(argv[3], argv[3] + std::string(argv[3]).size());
    } else {
        return Usage();
    }
    pid_t pid = 0;
    try {
        if (auto process = standin::FindProcessNamed(name))
            pid = process->pid;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "WindowControl: %s\n", error.what());
        return 1;
    }
    auto channel = pid ? standin::ProcessChannel::Open(pid) : nullptr;
    if (!channel || !channel->Send(request)) {
        std::fprintf(stderr, "WindowControl: no process named \"%s\" to talk to\n", name.c_str());
        return 1;
    }
    const auto reply = channel->Receive(standin::Clock::Now() + 10.0);
    if (!reply || reply->kind != request.kind || reply->payload.size() < 4) {
        std::fprintf(stderr, "WindowControl: no answer\n");
        return 1;
    }
    const UInt32 count = standin::GetU32(reply->payload.data());
    if (request.kind == standin::toolkit::kSnapshotFrame) {
        std::size_t at = 4;
        for (UInt32 i = 0; i < count && at + 4 <= reply->payload.size(); ++i) {
            const UInt32 length = standin::GetU32(reply->payload.data() + at);
            at += 4;
            if (at + length > reply->payload.size())
                break;
            std::printf("%s\n", std::string(reply->payload.begin() + long(at), reply->payload.begin() + long(at + length)).c_str());
            at += length;
        }
        return 0;
    }
    return count == 1 ? 0 : 1;
}

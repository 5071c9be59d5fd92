#include "pref_pane_host/control.h"

#include "standin/process/registry.h"
#include "standin/process/socket.h"

namespace pref_pane_host {

namespace {

std::optional<standin::Frame> Exchange(FourCharCode kind, const std::string& payload, double timeout_seconds)
{
    for (const auto& process : standin::ListProcesses()) {
        if (process.name != kProcessName)
            continue;
        auto channel = standin::ProcessChannel::Open(process.pid);
        if (!channel || !channel->Send({ kind, standin::Bytes(payload.begin(), payload.end()) }))
            continue;
        // The host answers on the real clock even when the caller's clock is virtual.
        auto frame = channel->Receive(
            standin::Clock::IsVirtual() ? std::nullopt : std::optional(standin::Clock::Now() + timeout_seconds));
        if (frame && frame->kind == kind)
            return frame;
    }
    return std::nullopt;
}

}

std::optional<std::string> RequestState(double timeout_seconds)
{
    auto frame = Exchange(kStateFrame, "", timeout_seconds);
    if (!frame)
        return std::nullopt;
    return std::string(frame->payload.begin(), frame->payload.end());
}

std::optional<CommandReply> SendCommand(const std::string& line, double timeout_seconds)
{
    auto frame = Exchange(kCommandFrame, line, timeout_seconds);
    if (!frame || frame->payload.empty())
        return std::nullopt;
    return CommandReply { frame->payload[0] == 0, std::string(frame->payload.begin() + 1, frame->payload.end()) };
}

}

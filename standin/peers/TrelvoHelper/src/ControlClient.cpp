#include "trelvo_helper/control.h"

#include "ControlWire.h"
#include "standin/process/registry.h"

namespace trelvo_helper {

std::optional<ControlReply> SendControl(const std::vector<std::string>& command)
{
    std::optional<pid_t> helper;
    for (const auto& process : standin::ListProcesses())
        if (process.name == kHelperProcessName)
            helper = process.pid;
    if (!helper)
        return std::nullopt;
    auto channel = standin::ProcessChannel::Open(*helper);
    if (!channel || !channel->Send({ kControlFrame, EncodeCommand(command) }))
        return std::nullopt;
    // A control command waits on the real clock even when the caller's clock is virtual.
    auto frame = channel->Receive(standin::Clock::IsVirtual() ? std::nullopt
                                                              : std::optional(standin::Clock::Now() + 10.0));
    if (!frame || frame->kind != kControlReplyFrame || frame->payload.empty())
        return std::nullopt;
    return ControlReply { frame->payload[0] == 0, std::string(frame->payload.begin() + 1, frame->payload.end()) };
}

}

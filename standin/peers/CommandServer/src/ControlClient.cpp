/*
 * Joins the command words with newlines, sends them as one control frame on the server's process
 * channel and splits the reply frame into an ok flag and text.
 */
#include "command_server/control.h"

#include "ControlFrames.h"

namespace command_server {

std::optional<ControlReply> SendControl(pid_t server, const std::vector<std::string>& command)
{
    std::string text;
    for (std::size_t i = 0; i < command.size(); ++i)
        text += (i ? "\n" : "") + command[i];
    auto channel = standin::ProcessChannel::Open(server);
    if (!channel || !channel->Send({ kControlFrame, standin::Bytes(text.begin(), text.end()) }))
        return std::nullopt;
    // Under a virtual clock the wait has no deadline; otherwise it ends 10 seconds from now.
    auto frame = channel->Receive(standin::Clock::IsVirtual() ? std::nullopt
                                                              : std::optional(standin::Clock::Now() + 10.0));
    if (!frame || frame->kind != kControlReplyFrame)
        return std::nullopt;
    const std::string reply(frame->payload.begin(), frame->payload.end());
    const auto newline = reply.find('\n');
    if (newline == std::string::npos)
        return std::nullopt;
    // ok is true only when the first line is exactly "ok"; the text is everything after that first
    // newline.
    return ControlReply { reply.substr(0, newline) == "ok", reply.substr(newline + 1) };
}

}

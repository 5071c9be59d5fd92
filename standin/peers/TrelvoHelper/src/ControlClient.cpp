/*
 * The client side of the control protocol. It finds a process listed under the helper's name whose
 * socket opens, sends the command as one NUL-separated control frame, and waits for one reply
 * frame. The reply's first byte marks ok or error and the rest is the text. When no usable reply
 * arrives, the channel's state decides which failure is reported, and DescribeFailure puts that
 * failure into words.
 */
#include "trelvo_helper/control.h"

#include "ControlWire.h"
#include "standin/process/registry.h"

#include <cstdio>

namespace trelvo_helper {

namespace {

// A record can outlive its process and its pid be taken by another program: every matching
// record is tried until one's socket is the helper's.
std::unique_ptr<standin::ProcessChannel> ConnectToHelper(ControlFailure& failure)
{
    failure = ControlFailure::kNotRunning;
    for (const auto& process : standin::ListProcesses()) {
        if (process.name != kHelperProcessName)
            continue;
        if (auto channel = standin::ProcessChannel::Open(process.pid))
            return channel;
        // kNotRunning stays only if no process had the helper's name. A named process whose socket
        // would not open changes it to kUnreachable, unless a later one opens.
        failure = ControlFailure::kUnreachable;
    }
    return nullptr;
}

}

ControlOutcome SendControl(const std::vector<std::string>& command, double timeout_seconds)
{
    ControlOutcome outcome;
    auto channel = ConnectToHelper(outcome.failure);
    if (!channel)
        return outcome;
    if (!channel->Send({ kControlFrame, EncodeCommand(command) })) {
        outcome.failure = ControlFailure::kNoReply;
        return outcome;
    }
    // A control command waits on the real clock even when the caller's clock is virtual.
    auto frame = channel->Receive(standin::Clock::IsVirtual()
                                      ? std::nullopt
                                      : std::optional(standin::Clock::Now() + timeout_seconds));
    // A frame of another kind, or one with an empty payload, is not taken as a reply and falls
    // through to the failure checks.
    if (frame && frame->kind == kControlReplyFrame && !frame->payload.empty()) {
        outcome.reply = ControlReply { frame->payload[0] == 0,
                                       std::string(frame->payload.begin() + 1, frame->payload.end()) };
    } else if (channel->oversized()) {
        outcome.failure = ControlFailure::kReplyTooLarge;
    } else if (!frame && !channel->closed()) {
        outcome.failure = ControlFailure::kTimedOut;
    } else {
        outcome.failure = ControlFailure::kNoReply;
    }
    return outcome;
}

std::string DescribeFailure(ControlFailure failure, double timeout_seconds)
{
    const std::string helper = kHelperProcessName;
    switch (failure) {
    case ControlFailure::kNotRunning:
        return "no " + helper + " is running";
    case ControlFailure::kUnreachable:
        return "no " + helper + " answers on its socket (its process record is stale)";
    case ControlFailure::kTimedOut: {
        char seconds[32];
        // %g drops a needless fraction: 10.0 prints as "10" and 2.5 as "2.5".
        std::snprintf(seconds, sizeof seconds, "%g", timeout_seconds);
        return helper + " did not answer within " + seconds + " seconds";
    }
    case ControlFailure::kReplyTooLarge:
        return helper + "'s reply is over the " + std::to_string(standin::kMaxFramePayload) + "-byte limit";
    case ControlFailure::kNoReply:
        // Falling out of the switch gives this text as well, including for any value outside the
        // enum.
        break;
    }
    return helper + " closed the connection without answering";
}

}

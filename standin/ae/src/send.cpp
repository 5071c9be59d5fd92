/*
 * Sends an Apple event to another process over a process channel. In wait-reply mode it waits for
 * the matching reply frame and turns it into the caller's reply descriptor. The deadline is fixed
 * before connecting, so opening the channel and sending both count against the time-out.
 */
#include "event_data.h"

#include <unistd.h>

using namespace standin::ae;

OSStatus AESendMessage(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, long timeOutInTicks)
{
    const EventData* outgoing = EventOf(event);
    if (!outgoing)
        return errAENotAEDesc;
    if (reply) {
        reply->descriptorType = typeNull;
        reply->dataHandle = nullptr;
    }
    // Only the low two bits choose the reply mode; other bits of sendMode are dropped.
    AESendMode mode = sendMode & 3;
    if (mode != kAENoReply && mode != kAEQueueReply && mode != kAEWaitReply)
        return paramErr;
    if (mode == kAEWaitReply && !reply)
        return paramErr;

    const auto& target = outgoing->target;
    // Process number {0, 2} means this process; any other with a zero high word names a pid in its
    // low word.
    pid_t pid = (target.highLongOfPSN == 0 && target.lowLongOfPSN == 2) ? ::getpid() : pid_t(target.lowLongOfPSN);
    if (target.highLongOfPSN != 0 || pid <= 0)
        return procNotFound;
    // The time-out runs from the call, before the target can have seen the event.
    std::optional<double> deadline;
    if (timeOutInTicks != kNoTimeOut) {
        long ticks = timeOutInTicks == kAEDefaultTimeout ? kAEDefaultTimeoutTicks : timeOutInTicks;
        deadline = standin::Clock::Now() + double(ticks) * standin::kSecondsPerTick;
    }
    auto channel = standin::ProcessChannel::Open(pid);
    if (!channel)
        return procNotFound;

    EventData wire = *outgoing;
    wire.send_mode = mode;
    if (!channel->Send({ kEventFrame, EncodeEvent(wire) }))
        return procNotFound;
    // Nothing here reads queued replies, so the target is not asked for one.
    if (mode != kAEWaitReply)
        return noErr;

    for (;;) {
        auto frame = channel->Receive(deadline);
        if (!frame)
            return (deadline && standin::Clock::Now() >= *deadline) ? OSStatus(errAETimeout) : OSStatus(procNotFound);
        if (frame->kind != kReplyFrame)
            continue;
        auto answer = DecodeEvent(frame->payload);
        // Frames of other kinds or return IDs are skipped, so waiting goes on until the match or
        // the deadline.
        if (!answer || answer->return_id != outgoing->return_id)
            continue;
        answer->target = { 0, 2 };
        answer->sender = target;
        MakeEventDesc(std::move(*answer), reply);
        return noErr;
    }
}

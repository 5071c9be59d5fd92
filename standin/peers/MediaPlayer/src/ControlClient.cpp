/*
 * Client side of the volume frames. Each call opens a channel to the player's process, sends one
 * operation byte and a 32-bit value, and waits for a single 4-byte reply. FindPlayer finds the
 * player by its registered name.
 */
#include "media_player/control.h"

#include "VolumeFrames.h"

#include "standin/process/registry.h"

namespace media_player {

namespace {

std::optional<SInt32> Ask(pid_t player, UInt8 operation, SInt32 value)
{
    auto channel = standin::ProcessChannel::Open(player);
    standin::Bytes payload { operation };
    // The signed value travels as its unsigned bit pattern and is cast back on both sides.
    standin::PutU32(payload, UInt32(value));
    if (!channel || !channel->Send({ kVolumeFrame, payload }))
        return std::nullopt;
    // Under the virtual clock no deadline is passed; otherwise the wait ends 10 seconds from now.
    auto frame = channel->Receive(standin::Clock::IsVirtual() ? std::nullopt
                                                              : std::optional(standin::Clock::Now() + 10.0));
    if (!frame || frame->kind != kVolumeReplyFrame || frame->payload.size() != 4)
        return std::nullopt;
    return SInt32(standin::GetU32(frame->payload.data()));
}

}

std::optional<pid_t> FindPlayer()
{
    // Returns the first listed process with the player's name.
    for (const auto& process : standin::ListProcesses())
        if (process.name == kProcessName)
            return process.pid;
    return std::nullopt;
}

std::optional<SInt32> GetVolume(pid_t player) { return Ask(player, 'g', 0); }
std::optional<SInt32> SetVolume(pid_t player, SInt32 volume) { return Ask(player, 's', volume); }
std::optional<SInt32> ChangeVolume(pid_t player, SInt32 delta) { return Ask(player, 'd', delta); }

}

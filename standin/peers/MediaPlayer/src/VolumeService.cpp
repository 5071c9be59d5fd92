/*
 * Keeps the player's volume and answers volume frames. The constructor registers a handler that
 * reads the operation byte and value, updates the volume, and replies with the volume afterwards.
 * The destructor unregisters the handler, because the handler captures this.
 */
#include "VolumeService.h"

#include "VolumeFrames.h"

#include <algorithm>

namespace media_player {

namespace {

SInt32 Clamp(long long volume)
{
    return SInt32(std::clamp(volume, 0LL, 100LL));
}

}

VolumeService::VolumeService(SInt32 volume) : m_volume(Clamp(volume))
{
    standin::RegisterMessageKind(kVolumeFrame, [this](standin::Connection& connection, standin::Frame frame) {
        if (frame.payload.size() != kVolumeRequestSize) {
            connection.Close();
            return;
        }
        // The value is sign-extended and then widened, so m_volume + value cannot overflow; volume
        // 90 changed by 20 gives 110, which is clamped to 100.
        const long long value = SInt32(standin::GetU32(frame.payload.data() + 1));
        switch (frame.payload[0]) {
        case 's':
            m_volume = Clamp(value);
            break;
        case 'd':
            m_volume = Clamp(m_volume + value);
            break;
        case 'g':
            break;
        default:
            // A malformed request closes the connection without any reply.
            connection.Close();
            return;
        }
        standin::Bytes reply;
        standin::PutU32(reply, UInt32(m_volume));
        connection.Send({ kVolumeReplyFrame, reply });
    });
}

VolumeService::~VolumeService()
{
    standin::UnregisterMessageKind(kVolumeFrame);
}

}

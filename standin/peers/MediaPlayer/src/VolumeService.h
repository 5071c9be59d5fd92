#pragma once
// The player's one sound volume, served to volume frames on the process socket.

#include "standin/core.h"

namespace media_player {

class VolumeService {
public:
    explicit VolumeService(SInt32 volume);
    ~VolumeService();
    VolumeService(const VolumeService&) = delete;
    VolumeService& operator=(const VolumeService&) = delete;

private:
    SInt32 m_volume;
};

}

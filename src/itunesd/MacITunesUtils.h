#pragma once
// The media player's sound volume, through its scripting (AppleScriptCocoaExec). No range check:
// the player keeps the volume within its own bounds.

#include <standin/core.h>

namespace qvx {

// The volume, or 50 when the script fails.
SInt32 GetITunesVolume();
// 0 done, -1 when the script failed.
OSStatus SetITunesVolume(SInt32 volume);
OSStatus ChangeITunesVolumeWithDelta(SInt32 delta);

}

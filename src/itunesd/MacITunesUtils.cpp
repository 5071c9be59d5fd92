/*
 * Reads and changes the media player's sound volume by running short scripts through
 * AppleScriptCocoaExec; RunScript maps a failed conversion or run to -1 and success to noErr.
 */
#include "MacITunesUtils.h"

#include "CorvantCocoaUtils.h"

#include <cstdio>
#include <standin/ppx.h>

namespace qvx {

namespace {

OSStatus RunScript(const char* source, SInt32* result)
{
    // Conversion fails for source text that is not ASCII, and the script is then not run.
    PPx::CFString script(CFStringCreateWithCString(nullptr, source, kCFStringEncodingASCII), PPx::retain_No);
    if (!script.IsValid())
        return -1;
    return AppleScriptCocoaExec(script.Get(), nullptr, result) == 0 ? noErr : -1;
}

}

SInt32 GetITunesVolume()
{
    SInt32 volume = 50;
    RunScript("tell application \"iTunes\" to set currVol to sound volume \n return currVol", &volume);
    return volume;
}

OSStatus SetITunesVolume(SInt32 volume)
{
    char script[256];
    std::snprintf(script, sizeof script, "tell application \"iTunes\" to set sound volume to %d", int(volume));
    return RunScript(script, nullptr);
}

OSStatus ChangeITunesVolumeWithDelta(SInt32 delta)
{
    char script[256];
    // The player adds the delta to its current volume itself, so no read is needed first.
    std::snprintf(script, sizeof script, "tell application \"iTunes\" to set sound volume to (sound volume + %d)",
                  int(delta));
    return RunScript(script, nullptr);
}

}

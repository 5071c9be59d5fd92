#pragma once
// The stand-in for the AppleScript interpreter behind NSAppleScript, run in the caller's process as
// the real one is. It understands
//   return <integer>
//   error "<message>"
//   tell application "<application>" to error "<message>"
// and the media-player helper's three volume scripts, exactly as that helper writes them, which
// it answers by asking the stand-in media player ("iTunes"). Anything else is a syntax error.
// Blanks and line ends around the script and its words do not matter.

#include "standin/core.h"

#include <string>

namespace standin::cocoa {

struct ScriptOutcome {
    bool ok = false;
    SInt32 result = 0;      // when ok
    SInt32 errorNumber = 0; // otherwise
    std::string application;
    std::string message;
};

ScriptOutcome RunAppleScript(const std::string& source);

}

#pragma once
// The host's own frames on its process socket (payload UTF-8, no terminator):
//   'PPst' (empty)          -> 'PPst' the state dump, key=value lines (see the README)
//   'PPdo' one command line -> 'PPdo' status byte (0 done, 1 refused) and the reply text
// The process registers as "System Preferences".

#include "peer_control/peer_control.h"

#include <optional>
#include <string>

namespace pref_pane_host {

inline constexpr FourCharCode kStateFrame = 'PPst';
inline constexpr FourCharCode kCommandFrame = 'PPdo';
inline constexpr const char* kProcessName = "System Preferences";
inline constexpr OSType kSignature = 'sprf';
inline constexpr const char* kBundleIdentifier = "org.trelvo.standin.PrefPaneHost";

using CommandReply = peer_control::CommandReply;
inline constexpr peer_control::Frames kFrames { kProcessName, kStateFrame, kCommandFrame };

// Talks to the running host (the first registered process of that name that answers); nullopt
// when none answers within `timeout_seconds` of the real clock.
std::optional<std::string> RequestState(double timeout_seconds = 10);
std::optional<CommandReply> SendCommand(const std::string& line, double timeout_seconds = 10);

}

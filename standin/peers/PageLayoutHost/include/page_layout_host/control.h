#pragma once
// The host's own frames on its process socket (payload UTF-8, no terminator):
//   'PLst' (empty)          -> 'PLst' the state dump (see the README)
//   'PLdo' one command line -> 'PLdo' status byte (0 done, 1 refused) and the reply text
// The process registers as "InDesign" with the signature 'InDn'.

#include "peer_control/peer_control.h"

#include <optional>
#include <string>

namespace page_layout_host {

inline constexpr FourCharCode kStateFrame = 'PLst';
inline constexpr FourCharCode kCommandFrame = 'PLdo';
inline constexpr const char* kProcessName = "InDesign";
inline constexpr OSType kSignature = 'InDn';
inline constexpr const char* kBundleIdentifier = "org.trelvo.standin.PageLayoutHost";

using CommandReply = peer_control::CommandReply;
inline constexpr peer_control::Frames kFrames { kProcessName, kStateFrame, kCommandFrame };

// Talks to the running host (the first registered process of that name that answers); nullopt
// when none answers within `timeout_seconds` of the real clock.
std::optional<std::string> RequestState(double timeout_seconds = 10);
std::optional<CommandReply> SendCommand(const std::string& line, double timeout_seconds = 10);

}

#pragma once
// Talking to a running TrelvoHelper from outside: the commands of TrelvoHelperControl.
//
//   button down N | button up        device button N pressed / released
//   step N                           N ring steps (negative: the other way)
//   pan X Y | pan stop               pan motion along the larger axis / end of motion
//   zoom Z                           zoom motion (negative: out)
//   proximity 1|0                    hand on / off the device
//   event CODE VALUE [X Y Z]         any event record
//   record CODE VALUE X Y Z TRIGGERS CLIENT [COUNT INTERVAL_MS]
//                                    one event record with every field given, addressed to CLIENT,
//                                    to each interested process; COUNT of them INTERVAL_MS apart
//                                    (at most 10000, 5 s in all; the helper answers nothing else meanwhile)
//   send TYPE HEX                    a message of TYPE ('3dSR', '3dTS', '3dDA') with these bytes as they are
//   attach | detach                  connect / disconnect the device
//   state | clients | log | clear-log    "log": one line per request received ("3dRC ----:ZPDT:<hex>",
//                                    "3DCM 3dUP" for a menu-sets-changed notice)
//   silent on|off                    stop / resume answering requests that wait for a reply
//   quit

#include <optional>
#include <string>
#include <vector>

namespace trelvo_helper {

struct ControlReply {
    bool ok = false;
    std::string text;
};

// Why a command got no reply.
enum class ControlFailure {
    kNotRunning,   // no TrelvoHelper is registered
    kUnreachable,  // registered, but no TrelvoHelper listens on its socket
    kTimedOut,     // sent, and no reply came in time
    kReplyTooLarge,
    kNoReply,      // the helper ended the connection without answering
};

// The helper's reply, or why none came.
struct ControlOutcome {
    std::optional<ControlReply> reply;
    ControlFailure failure = ControlFailure::kNotRunning;
};

inline constexpr const char* kHelperProcessName = "TrelvoHelper";
inline constexpr double kControlTimeoutSeconds = 10.0;

// Sends one command to this user's running helper (the first registered one that answers on its
// socket) and waits at most `timeout_seconds` for the reply.
ControlOutcome SendControl(const std::vector<std::string>& command, double timeout_seconds = kControlTimeoutSeconds);
// What happened, in words for the user.
std::string DescribeFailure(ControlFailure failure, double timeout_seconds = kControlTimeoutSeconds);

}

#pragma once
// Talking to a running TrelvoHelper from outside: the commands of TrelvoHelperControl.
//
//   button down N | button up        device button N pressed / released
//   step N                           N ring steps (negative: the other way)
//   pan X Y | pan stop               pan motion along the larger axis / end of motion
//   zoom Z                           zoom motion (negative: out)
//   proximity 1|0                    hand on / off the device
//   event CODE VALUE [X Y Z]         any event record
//   record CODE VALUE X Y Z TRIGGERS CLIENT
//                                    one event record with every field given, addressed to CLIENT,
//                                    to each interested process
//   send TYPE HEX                    a message of TYPE ('3dSR', '3dTS', '3dDA') with these bytes as they are
//   attach | detach                  connect / disconnect the device
//   state | clients | log | clear-log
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

inline constexpr const char* kHelperProcessName = "TrelvoHelper";

// Sends one command to this user's running helper; nullopt when none runs or it did not answer.
std::optional<ControlReply> SendControl(const std::vector<std::string>& command);

}

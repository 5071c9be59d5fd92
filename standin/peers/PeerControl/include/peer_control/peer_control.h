#pragma once
// A stand-in host's own two frames on its process socket (payload UTF-8, no terminator):
//   <state kind> (empty)            -> <state kind> the state dump
//   <command kind> one command line -> <command kind> status byte (0 done, 1 refused) and the reply
// The host serves them; tests, scripts and the hosts' control programs send them.

#include "standin/core.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace peer_control {

struct Frames {
    const char* processName;
    FourCharCode state;
    FourCharCode command;
};

struct CommandReply {
    bool done = false;
    std::string text;
};

// Talks to the running host (the first registered process of that name that answers); nullopt
// when none answers within `timeout_seconds` of the real clock.
std::optional<std::string> RequestState(const Frames& frames, double timeout_seconds);
std::optional<CommandReply> SendCommand(const Frames& frames, const std::string& line, double timeout_seconds);

// The blank-separated words of a command line.
std::vector<std::string> Words(const std::string& line);

// Host side: answers the two frames on this process's socket.
void ServeFrames(const Frames& frames, std::function<std::string()> dump,
    std::function<CommandReply(const std::string& line)> run);

// A control program's main: "state" prints the dump, anything else is one command (words joined
// by blanks) whose reply goes to standard output, or standard error when refused.
int ControlMain(const Frames& frames, const char* program, int argc, char** argv);

}

#pragma once
// Driving a running CommandServer from outside, over its process socket. A command is a list of
// words (any bytes but newline):
//
//   answer PREFIX TEXT [DELAY_MS]   requests that begin with PREFIX get TEXT (after DELAY_MS)
//   close PREFIX                    ... are closed without an answer
//   never PREFIX                    ... are held open without an answer
//   requests                        every request received so far, in hex, one per line
//   clear                           forget the requests
//   quit
//
// The longest matching prefix wins; a request no rule matches gets "PIResult=0".

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace command_server {

struct ControlReply {
    bool ok = false;
    std::string text;
};

// nullopt when the process does not run or did not answer within 10 seconds.
std::optional<ControlReply> SendControl(pid_t server, const std::vector<std::string>& command);

}

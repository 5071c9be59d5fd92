#pragma once
// The values of the "update_cfg" messages that name the settings folder's sub-folders.

#include <string>
#include <vector>

// The event server keeps at most this much of a message, tags included.
inline constexpr std::size_t kMostEventMessageBytes = 1023;

// The names joined with ",", split into as many values as needed so that each message
// "<update_cfg>value</update_cfg>" fits the server and carries whole names; none for no names.
std::vector<std::string> UpdateCfgValues(const std::vector<std::string>& names);

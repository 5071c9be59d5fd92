#pragma once
// The media-player helper's three volume scripts, understood exactly as it writes them, and
// answered by asking the media player ("iTunes") for its volume.

#include <optional>
#include <string>

namespace script_runner {

// The runner's answer line for one of the volume scripts; nullopt for any other script.
std::optional<std::string> AnswerVolumeScript(const std::string& script);

}

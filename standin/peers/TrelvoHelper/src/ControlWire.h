#pragma once
// Control frames: the command's words separated by NUL bytes; the reply is a status byte
// (0 ok, 1 error) and text.

#include "standin/process/socket.h"

#include <string>
#include <vector>

namespace trelvo_helper {

inline constexpr FourCharCode kControlFrame = 'hctl';
inline constexpr FourCharCode kControlReplyFrame = 'hctr';

inline standin::Bytes EncodeCommand(const std::vector<std::string>& words)
{
    standin::Bytes out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i)
            out.push_back(0);
        out.insert(out.end(), words[i].begin(), words[i].end());
    }
    return out;
}

inline std::vector<std::string> DecodeCommand(const standin::Bytes& payload)
{
    std::vector<std::string> words(1);
    for (UInt8 byte : payload) {
        if (byte == 0)
            words.emplace_back();
        else
            words.back() += char(byte);
    }
    return words;
}

}

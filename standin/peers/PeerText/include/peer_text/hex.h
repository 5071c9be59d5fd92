#pragma once
// Bytes as lower-case hexadecimal, so any bytes fit on one line of a peer's log.

#include <string>
#include <string_view>

namespace peer_text {

inline std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Pairs of hexadecimal digits back to bytes; a pair that is not one ends the bytes.
inline std::string FromHex(std::string_view text)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

}

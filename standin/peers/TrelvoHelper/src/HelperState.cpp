/*
 * Lookups on the helper's shared state, plus the text helpers the request log uses. The default
 * tilt record comes from a fixed table. A process's byte order is big-endian unless a request
 * recorded otherwise.
 */
#include "HelperState.h"

namespace trelvo_helper {

TiltRecord HelperState::DefaultTilt()
{
    // Zero-initialised, then filled entirely by the 32-byte table.
    TiltRecord record {};
    const UInt8 bytes[32] = {
        0x54, 0x53, 0x74, 0x31, 0, 0, 0, 100, 1, 2, 3, 4, 0, 0, 0, 200,
        0, 0, 1, 44, 0, 0, 1, 144, 0, 0, 1, 244, 0, 0, 2, 88,
    };
    std::copy(std::begin(bytes), std::end(bytes), record.begin());
    return record;
}

ByteOrder HelperState::OrderOf(pid_t pid) const
{
    auto it = orders.find(pid);
    // A process that never sent a tagged record is treated as big-endian.
    return it == orders.end() ? ByteOrder::kBig : it->second;
}

std::vector<UInt16> HelperState::ClientsOf(pid_t pid) const
{
    std::vector<UInt16> ids;
    // The map iterates by key, so the IDs come back in ascending order.
    for (const auto& [id, client] : clients)
        if (client.pid == pid)
            ids.push_back(id);
    return ids;
}

std::string ToHex(const UInt8* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: 0x3c becomes "3c".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

bool FromHex(const std::string& text, standin::Bytes& out)
{
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // An odd length is rejected before out is cleared, so out is untouched in that case. Example:
    // "0aFf" gives {0x0a, 0xff}, while "0aF" returns false.
    if (text.size() % 2)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(UInt8(high * 16 + low));
    }
    return true;
}

std::string FourCCText(FourCharCode code)
{
    char text[5];
    standin::FourCCToText(code, text);
    return text;
}

}

/*
 * Turns the service's reply bytes into a VoRegistrationOutcome. The bytes are decoded as UTF-8 and
 * then searched for literal tags. A "<fault>" anywhere in the text takes precedence over a
 * "<boolean>". The numbers inside the tags are read with SaturatingAtoi, so a huge code cannot
 * overflow.
 */
#include "VoRegistrationResponse.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Between `open` (searched from `from`) and `close` (searched from that `open`); npos when either
// is missing. `openAt` receives where `open` was found.
std::string_view Between(std::string_view text, std::size_t from, std::string_view open, std::string_view close,
    std::size_t& openAt, bool& found)
{
    found = false;
    openAt = text.find(open, from);
    if (openAt == std::string_view::npos)
        return {};
    const std::size_t closeAt = text.find(close, openAt);
    if (closeAt == std::string_view::npos)
        return {};
    found = true;
    const std::size_t start = openAt + open.size();
    // When close is found before the end of open, as with open and close both "<a>", found is true
    // but the text between them is empty.
    return closeAt >= start ? text.substr(start, closeAt - start) : std::string_view();
}

std::string Utf8Text(std::string_view bytes)
{
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
        CFIndex(bytes.size()), kCFStringEncodingUTF8, false);
    // Bytes that are not valid UTF-8 give an empty string.
    if (!text)
        return {};
    std::string utf8 = standin::cf::ToUtf8(text);
    CFRelease(text);
    return utf8;
}

}

// For example, "+12abc" gives 12, "4000000000" gives 2147483647 and "-99999999999" gives
// -2147483648.
SInt32 SaturatingAtoi(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    // The cap is one past the maximum so that a negative value can reach the SInt32 minimum.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<SInt32>::max()) + 1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(kLimit, value * 10 + (text[at] - '0'));
    if (negative)
        return SInt32(-value);
    return SInt32(std::min(value, kLimit - 1));
}

VoRegistrationOutcome ScanRegistrationResponse(std::string_view bytes)
{
    const std::string owned = Utf8Text(bytes);
    const std::string_view text = owned;
    VoRegistrationOutcome outcome;

    if (const std::size_t fault = text.find("<fault>"); fault != std::string_view::npos) {
        std::size_t intAt;
        bool found;
        // The code comes from the first "<int>" after the fault; without one it stays -1.
        std::string_view number = Between(text, fault, "<int>", "</int>", intAt, found);
        if (found)
            outcome.code = SaturatingAtoi(number);
        // Without an "<int>" the message is looked for from the fault onward.
        const std::size_t stringFrom = intAt != std::string_view::npos ? intAt : fault;
        std::size_t stringAt;
        std::string_view message = Between(text, stringFrom, "<string>", "</string>", stringAt, found);
        // Without a "<string>" the message stays invalidResponse even though a fault was found.
        if (found) {
            outcome.message = VoRegistrationOutcome::Message::faultText;
            outcome.text = std::string(message);
        }
        return outcome;
    }
    if (const std::size_t boolean = text.find("<boolean>"); boolean != std::string_view::npos) {
        std::size_t openAt;
        bool found;
        std::string_view value = Between(text, boolean, "<boolean>", "</boolean>", openAt, found);
        if (!found)
            return outcome;
        // Only a value reading as 1 is success, with code 0. For example, "0" gives code -2 with
        // unknownError, and a missing "</boolean>" keeps the defaults of -1 and invalidResponse.
        if (SaturatingAtoi(value) == 1)
            return { true, 0, VoRegistrationOutcome::Message::none, {} };
        return { false, -2, VoRegistrationOutcome::Message::unknownError, {} };
    }
    return outcome;
}

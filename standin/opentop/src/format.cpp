/*
 * Formats printf-style text in two passes and reports the library version string.
 */
#include "standin/opentop/format.h"

#include <cstdarg>
#include <cstdio>

namespace ot {

std::string StringUtils::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass only measures; for "%d" with 42 it gives 2, the buffer grows to 3 for the
    // terminator and is trimmed back to 2. A length of zero or an error leaves the text empty.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(std::size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(std::size_t(length));
    }
    va_end(again);
    return text;
}

const char* LibraryVersion()
{
    return "1.5.0";
}

}

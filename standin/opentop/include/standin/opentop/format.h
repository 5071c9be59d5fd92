#pragma once
// printf-style formatting into a std::string, and the library's version.

#include <string>

namespace ot {

namespace StringUtils {
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

// Three decimal numbers with dots.
const char* LibraryVersion();

}

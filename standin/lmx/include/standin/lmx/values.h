#pragma once
// Text forms of the values in records: UTF-8 to wide strings and back, and the XML Schema
// forms of int, boolean and float.

#include <string>
#include <string_view>

#include "standin/lmx/error.h"

namespace lmx {

// The UTF-8 comes from the parser and is valid; each character becomes one wide character.
void utf8_to_wide(std::string_view utf8, std::wstring& wide);
// Characters that UTF-8 cannot carry (surrogates, beyond U+10FFFF) become U+FFFD.
void wide_to_utf8(const std::wstring& wide, std::string& utf8);

// Blanks at both ends are dropped and inner runs become one space before the value is checked.
elmx_error parse_int(std::string_view text, int& value, long long min, long long max);
elmx_error parse_int(std::string_view text, int& value);
elmx_error parse_bool(std::string_view text, bool& value);
elmx_error parse_float(std::string_view text, float& value);
elmx_error parse_float(std::string_view text, float& value, double min, double max);

std::string format_int(int value);
std::string format_bool(bool value);
// "%.7g" in lower case; "NaN", "INF" and "-INF" for the special values.
std::string format_float(float value);

}

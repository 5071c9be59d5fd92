#pragma once
// The numbers of the Hudlet window's attribute records, which are wide strings.

#include <cstdint>
#include <optional>
#include <string>

namespace qvx {

// The integer part, base 10, with wcstol's rules ("-600.000000" gives -600); nothing when the text
// holds no number. Never throws.
std::optional<std::int32_t> ParseAttrNumber(const std::wstring& text);
// "%d".
std::wstring FormatAttrInteger(std::int32_t value);
// "%f", at most 15 characters.
std::wstring FormatAttrReal(double value);

}

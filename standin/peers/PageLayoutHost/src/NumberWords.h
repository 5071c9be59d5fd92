/*
 * Parses a whole word as a finite double or a 32-bit integer with std::from_chars. The answer is
 * nullopt when any character is left over or the value overflows; Real also answers nullopt when
 * the value is infinite or NaN.
 */
#pragma once
// Numbers in the words of 'PLdo' command lines: the whole word or nothing.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace page_layout_host {

inline std::optional<double> Real(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline std::optional<int32_t> Whole(const std::string& text)
{
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

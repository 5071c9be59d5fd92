/*
 * Converts between schema-style lexical text and C++ values. Integers, booleans and floats are
 * parsed after whitespace is collapsed and the syntax checked, then range-checked, and failures
 * are returned as ELMX codes. The format functions write them back in the same lexical forms.
 * UTF-8 is also converted to and from wide strings. wide_to_utf8 replaces surrogates and values
 * above U+10FFFF with U+FFFD, and utf8_to_wide turns stray continuation bytes into it.
 */
#include "standin/lmx/values.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace lmx {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string collapse_blanks(std::string_view text)
{
    // Drops leading and trailing blanks and turns each inner run into one space. For example, "  1
    // 2 \n" becomes "1 2". The trailing blanks set pending_space, but it is never flushed.
    std::string out;
    bool pending_space = false;
    for (char c : text) {
        if (is_blank(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space)
            out.push_back(' ');
        pending_space = false;
        out.push_back(c);
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// (+|-)?digits with at least one digit.
bool is_integer_form(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // A lone sign, or an empty string, is rejected.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            return false;
    }
    return true;
}

// (+|-)?(digits(.digits?)?|.digits)((e|E)(+|-)?digits)?
bool is_decimal_form(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // "1.", ".5" and "1e3" pass; ".", "e3" and "1e" fail.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++exponent_digits;
        }
        if (exponent_digits == 0)
            return false;
    }
    return i == text.size();
}

void append_utf8(std::string& out, char32_t c)
{
    // Surrogates and values past U+10FFFF cannot be encoded, so they become U+FFFD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}

void utf8_to_wide(std::string_view utf8, std::wstring& wide)
{
    wide.clear();
    wide.reserve(utf8.size());
    // The lead byte gives the payload bits and the count of continuation bytes. For C3 A9, c
    // starts at 0x03 with one extra byte, and (0x03<<6)|0x29 gives 0xE9 ('é'). A sequence cut off
    // at the end keeps its partial value.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = lead;
        std::size_t extra = 0;
        if (lead >= 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if (lead >= 0x80) {
            c = 0xFFFD;  // a stray continuation byte
        }
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        wide.push_back(static_cast<wchar_t>(c));
    }
}

void wide_to_utf8(const std::wstring& wide, std::string& utf8)
{
    utf8.clear();
    utf8.reserve(wide.size());
    for (wchar_t c : wide)
        append_utf8(utf8, static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c)));
}

elmx_error parse_int(std::string_view text, int& value, long long min, long long max)
{
    const std::string collapsed = collapse_blanks(text);
    if (!is_integer_form(collapsed))
        return ELMX_VALUE_BAD_FORMAT;
    const bool negative = collapsed[0] == '-';
    const std::size_t start = (collapsed[0] == '+' || collapsed[0] == '-') ? 1 : 0;
    // Digits beyond what fits are out of range in the direction of the sign.
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (std::size_t i = start; i < collapsed.size(); ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(collapsed[i] - '0');
        // Stopping once above 2^62 keeps the later negation within long long. Any int range is far
        // below that limit.
        if (magnitude > (1ULL << 62)) {
            overflow = true;
            break;
        }
    }
    if (overflow)
        return negative ? ELMX_VALUE_EXCEEDS_MIN : ELMX_VALUE_EXCEEDS_MAX;
    const long long number = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // "-3000000000" with the default range gives number -3000000000, below INT_MIN, so
    // EXCEEDS_MIN. "-0" gives 0.
    if (number < min)
        return ELMX_VALUE_EXCEEDS_MIN;
    if (number > max)
        return ELMX_VALUE_EXCEEDS_MAX;
    value = static_cast<int>(number);
    return ELMX_OK;
}

elmx_error parse_int(std::string_view text, int& value)
{
    return parse_int(text, value, INT_MIN, INT_MAX);
}

elmx_error parse_bool(std::string_view text, bool& value)
{
    const std::string collapsed = collapse_blanks(text);
    // Only these exact forms are accepted after collapsing; "TRUE" is a bad format.
    if (collapsed == "true" || collapsed == "1") {
        value = true;
        return ELMX_OK;
    }
    if (collapsed == "false" || collapsed == "0") {
        value = false;
        return ELMX_OK;
    }
    return ELMX_VALUE_BAD_FORMAT;
}

elmx_error parse_float(std::string_view text, float& value, double min, double max)
{
    const std::string collapsed = collapse_blanks(text);
    double number = 0;
    if (collapsed == "NaN") {
        number = std::nan("");
    } else if (collapsed == "INF" || collapsed == "+INF") {
        number = HUGE_VAL;
    } else if (collapsed == "-INF") {
        number = -HUGE_VAL;
    } else if (is_decimal_form(collapsed)) {
        // A leading '+' is skipped because from_chars does not accept it.
        const char* first = collapsed.data() + (collapsed[0] == '+' ? 1 : 0);
        const char* last = collapsed.data() + collapsed.size();
        const auto result = std::from_chars(first, last, number);
        if (result.ec == std::errc::result_out_of_range) {
            // Too large a magnitude is infinite, too small is zero.
            const bool negative = collapsed[0] == '-';
            const bool tiny = collapsed.find_first_of("eE") != std::string::npos
                && collapsed[collapsed.find_first_of("eE") + 1] == '-';
            // "1e-400" becomes 0.0, and "-1e400" becomes -HUGE_VAL.
            number = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
        } else if (result.ec != std::errc() || result.ptr != last) {
            return ELMX_VALUE_BAD_FORMAT;
        }
    } else {
        return ELMX_VALUE_BAD_FORMAT;
    }
    // A value that is not a number lies in no range.
    if (!(number >= min))
        return ELMX_VALUE_EXCEEDS_MIN;
    if (!(number <= max))
        return ELMX_VALUE_EXCEEDS_MAX;
    value = static_cast<float>(number);
    return ELMX_OK;
}

elmx_error parse_float(std::string_view text, float& value)
{
    const std::string collapsed = collapse_blanks(text);
    // The unranged overload accepts NaN before the range check. Its range of ±HUGE_VAL admits
    // every other value, infinities included.
    if (collapsed == "NaN") {
        value = std::nanf("");
        return ELMX_OK;
    }
    return parse_float(text, value, -HUGE_VAL, HUGE_VAL);
}

std::string format_int(int value) { return std::to_string(value); }

std::string format_bool(bool value) { return value ? "true" : "false"; }

std::string format_float(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[64];
    // The general format with 7 significant digits drops trailing zeros, so 0.1f gives "0.1" and
    // 1e10f gives "1e+10".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 7);
    return std::string(buffer, result.ptr);
}

}

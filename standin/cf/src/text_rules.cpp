/*
 * Provides case mapping, whitespace tests, comparison and search over UTF-16 units, one unit at a
 * time. ASCII is handled by hand. Other units go to the C library's wide-character functions under
 * a UTF-8 C locale that is made once and kept; surrogate halves are left alone. CompareText and
 * FindText use FoldCase, which is ToLower, for case-insensitive work, and CompareText can also
 * compare runs of digits by their numeric value.
 */
#include "text_rules.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace standin::cf {

namespace {

// The locale is made on first use and never freed. When newlocale cannot make C.UTF-8 it returns
// 0, and the plain C locale is used instead.
locale_t Utf8Locale()
{
    static locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return made ? made : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}

char16_t ToLower(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // Surrogate halves are returned unchanged rather than passed to towlower_l. A mapping that
    // lands above 0xFFFF, which a char16_t cannot hold, also keeps the original unit.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    wint_t lowered = towlower_l(wint_t(c), Utf8Locale());
    return lowered <= 0xFFFF ? char16_t(lowered) : c;
}

char16_t ToUpper(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    wint_t raised = towupper_l(wint_t(c), Utf8Locale());
    return raised <= 0xFFFF ? char16_t(raised) : c;
}

char16_t FoldCase(char16_t c)
{
    return ToLower(c);
}

bool IsSpace(char16_t c)
{
    // ASCII whitespace is space plus tab through carriage return. Beyond ASCII, no-break space and
    // the line and paragraph separators are listed explicitly before iswspace_l is asked.
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return c == 0x00A0 || c == 0x2028 || c == 0x2029 || iswspace_l(wint_t(c), Utf8Locale());
}

CFComparisonResult CompareText(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options)
{
    const bool fold = options & kCFCompareCaseInsensitive;
    const bool numeric = options & kCFCompareNumerically;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // With kCFCompareNumerically, digit runs found at the same point in both texts compare by
        // value. Leading zeros are skipped, keeping at least one digit; a longer run is larger,
        // and runs of equal length compare digit by digit. So "a9" sorts before "a10", and "a007"
        // ties "a7" at that run, after which comparison moves on past both runs.
        if (numeric && IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            size_t la = ei - si, lb = ej - sj;
            if (la != lb)
                return la < lb ? kCFCompareLessThan : kCFCompareGreaterThan;
            for (size_t k = 0; k < la; ++k)
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? kCFCompareLessThan : kCFCompareGreaterThan;
            i = ei;
            j = ej;
            continue;
        }
        char16_t x = fold ? FoldCase(a[i]) : a[i];
        char16_t y = fold ? FoldCase(b[j]) : b[j];
        if (x != y)
            return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
        ++i;
        ++j;
    }
    // When one text is a prefix of the other, the longer text is greater.
    if (i < a.size())
        return kCFCompareGreaterThan;
    if (j < b.size())
        return kCFCompareLessThan;
    return kCFCompareEqualTo;
}

// An anchored search tests only one place: the start, or the end with kCFCompareBackwards.
// Otherwise the search scans from the start for the first match, or from the end for the last one.
// An empty needle, or one longer than the haystack, is never found. For "abcabc" and "bc", a
// forward search gives {1,2} and a backward search gives {4,2}.
CFRange FindText(std::u16string_view haystack, std::u16string_view needle, CFStringCompareFlags options)
{
    const CFRange none{kCFNotFound, 0};
    if (needle.empty() || needle.size() > haystack.size())
        return none;
    const bool fold = options & kCFCompareCaseInsensitive;
    auto matches_at = [&](size_t at) {
        for (size_t k = 0; k < needle.size(); ++k) {
            char16_t x = haystack[at + k], y = needle[k];
            if (fold ? FoldCase(x) != FoldCase(y) : x != y)
                return false;
        }
        return true;
    };
    const size_t last = haystack.size() - needle.size();
    if (options & kCFCompareAnchored) {
        size_t at = (options & kCFCompareBackwards) ? last : 0;
        return matches_at(at) ? CFRange{CFIndex(at), CFIndex(needle.size())} : none;
    }
    if (options & kCFCompareBackwards) {
        // at counts down from last to 0 without wrapping below zero.
        for (size_t at = last + 1; at-- > 0;)
            if (matches_at(at))
                return {CFIndex(at), CFIndex(needle.size())};
        return none;
    }
    for (size_t at = 0; at <= last; ++at)
        if (matches_at(at))
            return {CFIndex(at), CFIndex(needle.size())};
    return none;
}

}

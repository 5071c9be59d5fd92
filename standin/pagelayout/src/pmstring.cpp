/*
 * Helpers on the wrapped std::string that take a prefix, find the last position of a character,
 * and trim spaces, tabs, CR and LF from either or both ends in place.
 */
#include "standin/pagelayout/pmstring.h"

PMString PMString::Left(int32 count) const
{
    if (count <= 0)
        return PMString();
    // substr clamps a count past the end, so Left(99) on a 5-character string gives the whole
    // string.
    return PMString(m_text.substr(0, std::size_t(count)));
}

int32 PMString::LastIndexOfCharacter(char c) const
{
    const auto at = m_text.rfind(c);
    return at == std::string::npos ? -1 : int32(at);
}

void PMString::StripWhiteSpace(StripMode mode)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Trailing blanks are removed before leading ones, so an all-blank string is already empty
    // when the leading pass starts.
    if (mode == kTrailing || mode == kBoth) {
        while (!m_text.empty() && blank(m_text.back()))
            m_text.pop_back();
    }
    if (mode == kLeading || mode == kBoth) {
        std::size_t first = 0;
        while (first < m_text.size() && blank(m_text[first]))
            ++first;
        m_text.erase(0, first);
    }
}

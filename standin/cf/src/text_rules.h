#pragma once
// Character rules shared by comparison, search and case mapping.

#include <standin/cf/string.h>

#include <string>
#include <string_view>

namespace standin::cf {

char16_t FoldCase(char16_t c);
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
bool IsSpace(char16_t c);
CFComparisonResult CompareText(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options);
// The range of `needle` in `haystack` (offsets into haystack), or {kCFNotFound, 0}.
CFRange FindText(std::u16string_view haystack, std::u16string_view needle, CFStringCompareFlags options);

}

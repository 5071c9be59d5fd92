#include "menus/HotKeyText.h"

#include <cwctype>

namespace orbimenu {

namespace {

std::unique_ptr<HotKeyMenu>& InstalledMenu()
{
    static std::unique_ptr<HotKeyMenu> menu;
    return menu;
}

struct ModifierName {
    const wchar_t* name;
    wchar_t glyph;
    unsigned long bit;
};

// The order in which modifier bits become glyphs.
constexpr ModifierName kModifiers[] = {
    {L"command", kCommandGlyph, 0x0100},
    {L"option", kOptionGlyph, 0x0800},
    {L"control", kControlGlyph, 0x1000},
    {L"shift", kShiftGlyph, 0x0200},
};

}

void SetShortcutsMenu(std::unique_ptr<HotKeyMenu> menu)
{
    InstalledMenu() = std::move(menu);
}

const HotKeyMenu* ShortcutsMenu()
{
    return InstalledMenu().get();
}

std::vector<std::wstring> HotKeySubstrings(const std::wstring& text)
{
    std::size_t first = text.find_first_not_of(kModifiersSeparator);
    std::vector<std::wstring> parts;
    if (first != std::wstring::npos) {
        std::size_t last = text.find_last_not_of(kModifiersSeparator);
        std::wstring trimmed = text.substr(first, last - first + 1);
        std::size_t start = 0;
        for (;;) {
            std::size_t at = trimmed.find(kModifiersSeparator, start);
            parts.push_back(trimmed.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
            if (at == std::wstring::npos)
                break;
            start = at + 1;
        }
    } else {
        parts.emplace_back();
    }
    if (parts.size() == 1)
        parts.insert(parts.begin(), std::wstring());
    return parts;
}

std::vector<std::wstring> MenuItemSubstrings(const HotKeyMenu* menu, unsigned short item)
{
    return HotKeySubstrings(menu ? menu->ItemText(item) : std::wstring());
}

std::wstring ModifierGlyphString(unsigned long modifiers, std::uint16_t* glyphs, long* count)
{
    const long capacity = count ? *count : 0;
    long stored = 0;
    std::wstring text;
    for (const ModifierName& m : kModifiers) {
        if ((modifiers & m.bit) && stored < capacity) {
            glyphs[stored++] = std::uint16_t(m.glyph);
            text.push_back(m.glyph);
        }
    }
    if (count)
        *count = stored;
    if (!text.empty())
        text.push_back(kModifiersSeparator);
    return text;
}

std::wstring GetModifierString(const std::wstring& text)
{
    std::wstring result;
    for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
        const wchar_t* name = nullptr;
        switch (text[i]) {
        case kControlGlyph: name = kControlModifier; break;
        case kCommandGlyph: name = kCommandModifier; break;
        case kOptionGlyph: name = kOptionModifier; break;
        case kShiftGlyph: name = kShiftModifier; break;
        default: break;
        }
        if (!name)
            break;
        result += name;
        result += kModSeparator;
    }
    if (!result.empty())
        result.pop_back();
    return result;
}

std::wstring ModifierGlyphs(const std::wstring& modifier)
{
    std::vector<std::wstring> names;
    std::size_t start = 0;
    while (names.size() < 4) {
        std::size_t at = modifier.find(kModSeparator, start);
        names.push_back(modifier.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos)
            break;
        start = at + 1;
    }
    if (names.empty() || names.front().empty())
        return {};
    std::wstring glyphs;
    for (const std::wstring& name : names) {
        if (name == kShiftModifier) glyphs.push_back(kShiftGlyph);
        else if (name == kOptionModifier) glyphs.push_back(kOptionGlyph);
        else if (name == kCommandModifier) glyphs.push_back(kCommandGlyph);
        else if (name == kControlModifier) glyphs.push_back(kControlGlyph);
        // other names are not produced by this system and are skipped
    }
    return glyphs;
}

long KeyNumber(const std::wstring& key)
{
    try {
        std::size_t used = 0;
        long value = std::stol(key, &used, 10);
        return used == key.size() ? value : 0;
    } catch (...) {
        return 0;
    }
}

bool SameKeyPart(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(wint_t(a[i])) != std::towlower(wint_t(b[i])))
            return false;
    return true;
}

}

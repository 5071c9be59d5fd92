/*
 * Turns hot-key records into the "glyphs, space, key" text and back, and turns modifier names and
 * bits into glyphs and back. Split trims the text and always yields at least two parts, with the
 * glyph part first. HotKeyString names mouse and device buttons by the item text of the shared
 * pop-up held by sHotKeyMenu. SetHotKeyFromString searches that pop-up's items from the last one
 * down. The kModifiers table sets the order of the glyphs and pairs each glyph with its name.
 */
#include "menus/HotKeyText.h"

#include "menus/seams/Text.h"

#include <vector>

namespace orbimenu {

namespace {

// One modifier: its name in a record's Modifier, its display glyph, and its bit in a modifier
// mask.
struct ModifierName {
    const wchar_t* name;
    UniChar glyph;
    unsigned long bit;
};

// The order in which modifier bits become glyphs.
const ModifierName kModifiers[] = {
    {kCommandModifier, kCommandGlyph, 0x0100},
    {kOptionModifier, kOptionGlyph, 0x0800},
    {kControlModifier, kControlGlyph, 0x1000},
    {kShiftModifier, kShiftGlyph, 0x0200},
};

// "⌘⇧ A" gives {"⌘⇧","A"}, "A" gives {"","A"}, and "" or "   " gives {"",""}. An inner run of
// spaces leaves empty parts: "⌘  A" gives {"⌘","","A"}, so element 1 is empty.
std::vector<std::wstring> Split(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    const std::size_t first = text.find_first_not_of(kModifiersSeparator);
    if (first == std::wstring::npos) {
        parts.emplace_back();
    } else {
        const std::size_t last = text.find_last_not_of(kModifiersSeparator);
        const std::wstring trimmed = text.substr(first, last - first + 1);
        for (std::size_t start = 0;;) {
            const std::size_t at = trimmed.find(kModifiersSeparator, start);
            parts.push_back(trimmed.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
            if (at == std::wstring::npos)
                break;
            start = at + 1;
        }
    }
    // A lone part is the key, so an empty glyph part goes in front; callers rely on this to read
    // [1] without checking the size.
    if (parts.size() == 1)
        parts.insert(parts.begin(), std::wstring());
    return parts;
}

PPx::CFArray ArrayOf(const std::vector<std::wstring>& parts)
{
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, CFIndex(parts.size()), &kCFTypeArrayCallBacks);
    for (const std::wstring& part : parts)
        CFArrayAppendValue(array, CFText(part).Get());
    // The created array already holds one reference, which the wrapper takes over without another
    // retain.
    return PPx::CFArray(array, PPx::retain_No);
}

std::wstring ItemText(MenuRef menu, unsigned short item)
{
    CFStringRef text = nullptr;
    // A null menu or a failed copy gives empty text. The copied text is handed to `held` without a
    // retain, so it is released on return.
    if (!menu || CopyMenuItemTextAsCFString(menu, item, &text) != noErr || !text)
        return {};
    PPx::CFString held(text, PPx::retain_No);
    return WideText(held.Get());
}

std::wstring KeyPartOfItem(MenuRef menu, unsigned short item)
{
    return Split(ItemText(menu, item))[1];
}

// Key read as a decimal number, 0 when it is not one.
long KeyNumber(const std::wstring& key)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(key, &used, 10);
        // Trailing characters ("3x") give 0. stol throws on empty, non-numeric or out-of-range
        // text, and that also gives 0.
        return used == key.size() ? value : 0;
    } catch (...) {
        return 0;
    }
}

// The glyphs of a Modifier value ("command+shift"), in the order of its names, at most four.
std::wstring ModifierGlyphs(const std::wstring& modifier)
{
    std::vector<std::wstring> names;
    // At most four names are read, and glyphs follow the names' order: "shift+command" gives ⇧⌘.
    for (std::size_t start = 0; names.size() < 4;) {
        const std::size_t at = modifier.find(kModSeparator, start);
        names.push_back(modifier.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos)
            break;
        start = at + 1;
    }
    // An empty value, or one starting with "+", gives no glyphs at all.
    if (names.empty() || names.front().empty())
        return {};
    std::wstring glyphs;
    for (const std::wstring& name : names) {
        // other names are not produced by this system and are skipped
        for (const ModifierName& m : kModifiers)
            if (name == m.name)
                glyphs.push_back(wchar_t(m.glyph));
    }
    return glyphs;
}

// Key parts match as the pop-up lookup wants: without regard to case or composition.
bool SameKeyPart(const std::wstring& a, const std::wstring& b)
{
    return CFStringCompare(CFText(a).Get(), CFText(b).Get(),
               kCFCompareCaseInsensitive | kCFCompareNonliteral | kCFCompareLocalized)
        == kCFCompareEqualTo;
}

}

void HotKeyMenuHolder::Adopt(MenuRef menu)
{
    // Adopting the menu already held is ignored, so it is not released.
    if (menu == mMenu)
        return;
    if (mMenu)
        ReleaseMenu(mMenu);
    mMenu = menu;
}

HotKeyMenuHolder& sHotKeyMenu()
{
    // Built on first use; its destructor releases the last menu at exit.
    static HotKeyMenuHolder holder;
    return holder;
}

PPx::CFArray HotKeySubstrings(CFStringRef text)
{
    return ArrayOf(Split(WideText(text)));
}

PPx::CFArray MenuItemSubstrings(MenuRef menu, unsigned short item)
{
    return ArrayOf(Split(ItemText(menu, item)));
}

PPx::CFString HotKeyString(const HotKeys::c_HotKeyType& record, unsigned short* item)
{
    std::wstring keyPart = record.get_Key();
    unsigned short number = 0;
    const std::wstring& device = record.get_Device();
    if (device == kKeyboardDevice) {
        number = 1;
    } else if (device == kMouseDevice || device == kZephrinDevice) {
        // Mouse "1" is item 3 and device "1" is item 8. A key that is no number gives item 2 or 7.
        // Without an installed menu the key part is empty. Other devices keep number 0 and the
        // record's own key.
        number = static_cast<unsigned short>(KeyNumber(record.get_Key()) + (device == kMouseDevice ? 2 : 7));
        keyPart = KeyPartOfItem(sHotKeyMenu().Get(), number);
    }
    std::wstring glyphPart;
    // Without a Modifier the text starts with the separator, as in " A".
    if (record.isset_Modifier())
        glyphPart = ModifierGlyphs(record.get_Modifier());
    if (item)
        *item = number;
    return CFText(glyphPart + kModifiersSeparator + keyPart);
}

void SetDeviceInfoFromMenuValue(unsigned short item, HotKeys::c_HotKeyType* record)
{
    if (item >= 2 && item <= 6) {
        // Item 2 gives mouse key "0", and VirtualKey repeats the key.
        const std::wstring number = std::to_wstring(int(item) - 2);
        record->set_Device(kMouseDevice);
        record->set_Key(number);
        record->set_VirtualKey(number);
    } else if (item >= 8 && item <= 10) {
        record->set_Device(kZephrinDevice);
        record->set_Key(std::to_wstring(item - 7));
        // Item 9 gives Key "2" and VirtualKey "16".
        record->set_VirtualKey(std::to_wstring(kDeviceButtonCodes[item - 8]));
    }
}

void SetHotKeyFromString(const CFStringRef& text, HotKeys::c_HotKeyType* record)
{
    const std::vector<std::wstring> parts = Split(WideText(text));
    // A single character is taken as a keyboard key, and VirtualKey is left as it was.
    if (parts[1].size() == 1) {
        record->set_Device(kKeyboardDevice);
        record->set_Key(parts[1]);
    } else if (MenuRef menu = sHotKeyMenu().Get()) {
        // An empty menu skips the loop. The last matching item wins. With no match, Device and Key
        // stay unchanged.
        for (unsigned short item = CountMenuItems(menu); item >= 1; --item) {
            if (SameKeyPart(parts[1], KeyPartOfItem(menu, item))) {
                SetDeviceInfoFromMenuValue(item, record);
                break;
            }
        }
    }
    // Modifier is always rewritten, even when no item matched.
    record->set_Modifier(Wide(GetModifierString(CFText(parts[0]))));
}

PPx::CFString ModifierGlyphString(unsigned long modifiers, unsigned short* glyphs, long* count)
{
    // A null count means capacity 0, so nothing is written through `glyphs`.
    const long capacity = count ? *count : 0;
    long stored = 0;
    std::wstring text;
    for (const ModifierName& m : kModifiers) {
        // Glyphs follow the table order, and bits past the capacity are dropped. With 0x0300 and
        // capacity 4 the result is ⌘⇧, count 2, text "⌘⇧ ".
        if ((modifiers & m.bit) && stored < capacity) {
            glyphs[stored++] = m.glyph;
            text.push_back(wchar_t(m.glyph));
        }
    }
    if (count)
        *count = stored;
    // No modifiers gives an empty text, without the separator.
    if (!text.empty())
        text.push_back(kModifiersSeparator);
    return CFText(text);
}

PPx::CFString GetModifierString(const PPx::CFString& text)
{
    const std::wstring glyphs = Wide(text);
    std::wstring result;
    // Reading stops at the fourth character or at the first one that is no modifier glyph: "⌘⇧"
    // gives "command+shift".
    for (std::size_t i = 0; i < glyphs.size() && i < 4; ++i) {
        const wchar_t* name = nullptr;
        for (const ModifierName& m : kModifiers)
            if (glyphs[i] == wchar_t(m.glyph))
                name = m.name;
        if (!name)
            break;
        result += name;
        result += kModSeparator;
    }
    if (!result.empty())
        result.pop_back();
    return CFText(result);
}

}

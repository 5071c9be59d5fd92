#pragma once
// A hot key shown as one short text: the glyphs of its modifier keys, a space, and the key, mouse
// button or device button; and back again. The record functions work on any hot-key record with
// the generated accessors (get_/set_ Key, Device; isset_/get_/set_ Modifier, VirtualKey).

#include "menus/HotKeyMenu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbimenu {

inline const wchar_t* const kKeyboardDevice = L"keyboard";
inline const wchar_t* const kMouseDevice = L"mouse";
inline const wchar_t* const kZephrinDevice = L"zephrin";
inline const wchar_t* const kModSeparator = L"+";
inline const wchar_t* const kCommandModifier = L"command";
inline const wchar_t* const kOptionModifier = L"option";
inline const wchar_t* const kControlModifier = L"control";
inline const wchar_t* const kShiftModifier = L"shift";
inline const wchar_t* const kExtraSpaces = L"             ";
inline constexpr wchar_t kModifiersSeparator = L' ';

inline constexpr wchar_t kCommandGlyph = 0x2318;
inline constexpr wchar_t kOptionGlyph = 0x2325;
inline constexpr wchar_t kControlGlyph = 0x2303;
inline constexpr wchar_t kShiftGlyph = 0x21E7;

// Device buttons 1, 2 and 3 report these codes.
inline constexpr int kDeviceButtonCodes[3] = {4, 16, 8};

// Part 0 is the glyph part, part 1 the key part; always at least two parts.
std::vector<std::wstring> HotKeySubstrings(const std::wstring& text);
std::vector<std::wstring> MenuItemSubstrings(const HotKeyMenu* menu, unsigned short item);

// Writes at most *count glyphs (the capacity on entry) and reports how many were written.
std::wstring ModifierGlyphString(unsigned long modifiers, std::uint16_t* glyphs, long* count);
std::wstring GetModifierString(const std::wstring& text);

// The glyphs of a Modifier value ("command+shift"), in the order of its names, at most four.
std::wstring ModifierGlyphs(const std::wstring& modifier);
// Key read as a decimal number, 0 when it is not one.
long KeyNumber(const std::wstring& key);
// Compares key parts as the pop-up lookup does: without regard to case.
bool SameKeyPart(const std::wstring& a, const std::wstring& b);

template <typename Record>
std::wstring HotKeyString(const Record& record, unsigned short* item)
{
    std::wstring keyPart = record.get_Key();
    unsigned short number = 0;
    const std::wstring& device = record.get_Device();
    if (device == kKeyboardDevice) {
        number = 1;
    } else if (device == kMouseDevice || device == kZephrinDevice) {
        number = static_cast<unsigned short>(KeyNumber(record.get_Key()) + (device == kMouseDevice ? 2 : 7));
        keyPart = MenuItemSubstrings(ShortcutsMenu(), number)[1];
    }
    std::wstring glyphPart;
    if (record.isset_Modifier())
        glyphPart = ModifierGlyphs(record.get_Modifier());
    if (item)
        *item = number;
    return glyphPart + kModifiersSeparator + keyPart;
}

template <typename Record>
void SetDeviceInfoFromMenuValue(unsigned short item, Record* record)
{
    if (item <= 6) {
        const std::wstring number = std::to_wstring(int(item) - 2);
        record->set_Device(kMouseDevice);
        record->set_Key(number);
        record->set_VirtualKey(number);
    } else if (item >= 8 && item <= 10) {
        record->set_Device(kZephrinDevice);
        record->set_Key(std::to_wstring(item - 7));
        record->set_VirtualKey(std::to_wstring(kDeviceButtonCodes[item - 8]));
    }
    // Other items carry no button; the callers handle 1 and 12 themselves.
}

template <typename Record>
void SetHotKeyFromString(const std::wstring& text, Record* record)
{
    const std::vector<std::wstring> parts = HotKeySubstrings(text);
    if (parts[1].size() == 1) {
        record->set_Device(kKeyboardDevice);
        record->set_Key(parts[1]);
    } else if (const HotKeyMenu* menu = ShortcutsMenu()) {
        for (unsigned short item = menu->CountItems(); item >= 1; --item) {
            if (SameKeyPart(parts[1], MenuItemSubstrings(menu, item)[1])) {
                SetDeviceInfoFromMenuValue(item, record);
                break;
            }
        }
    }
    record->set_Modifier(GetModifierString(parts[0]));
}

}

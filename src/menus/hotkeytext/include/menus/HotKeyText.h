#pragma once
// A hot key shown as one short text: the glyphs of its modifier keys, a space, and the key, mouse
// button or device button; and back again. Mouse and device buttons are named by the items of
// the configuration window's shortcuts pop-up:
//   1 keyboard, 3-6 mouse buttons (Key = item - 2), 8-10 device buttons (Key = item - 7),
//   12 clears the shortcut; 2, 7 and 11 are separators.
// Without that menu (the background program) every item reads as an empty text.

#include "generated/HotKeys.h"
#include "standin/ppx.h"
#include "standin/toolkit/menus.h"

#include <cstdint>
#include <string>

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

inline constexpr UniChar kCommandGlyph = 0x2318;
inline constexpr UniChar kOptionGlyph = 0x2325;
inline constexpr UniChar kControlGlyph = 0x2303;
inline constexpr UniChar kShiftGlyph = 0x21E7;

// Device buttons 1, 2 and 3 report these codes.
inline constexpr int kDeviceButtonCodes[3] = {4, 16, 8};

// The one holder of the shortcuts pop-up shared by every menu row: it takes over the reference it
// is given (no extra retain) and releases the previous one, and the last at process exit.
class HotKeyMenuHolder {
public:
    HotKeyMenuHolder() = default;
    ~HotKeyMenuHolder() { Adopt(nullptr); }
    HotKeyMenuHolder(const HotKeyMenuHolder&) = delete;
    HotKeyMenuHolder& operator=(const HotKeyMenuHolder&) = delete;

    void Adopt(MenuRef menu);
    MenuRef Get() const { return mMenu; }

private:
    MenuRef mMenu = nullptr;
};
HotKeyMenuHolder& sHotKeyMenu();

// Element 0 is the glyph part, element 1 the key part; always at least two elements.
PPx::CFArray HotKeySubstrings(CFStringRef text);
PPx::CFArray MenuItemSubstrings(MenuRef menu, unsigned short item);

PPx::CFString HotKeyString(const HotKeys::c_HotKeyType& record, unsigned short* item);
void SetHotKeyFromString(const CFStringRef& text, HotKeys::c_HotKeyType* record);
// Only mouse items (3 to 6; 2 is read as a mouse item too) and device items (8 to 10) carry a
// button; other items change nothing.
void SetDeviceInfoFromMenuValue(unsigned short item, HotKeys::c_HotKeyType* record);

// Writes at most *count glyphs (the capacity on entry) and reports how many were written.
PPx::CFString ModifierGlyphString(unsigned long modifiers, unsigned short* glyphs, long* count);
PPx::CFString GetModifierString(const PPx::CFString& text);

}

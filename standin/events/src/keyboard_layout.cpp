/*
 * Holds one fixed U.S. key table, built once on first use, behind the script and resource queries.
 * Only script 0's smScriptKeys answers the built-in layout id. GetResource answers a handle to a
 * placeholder byte, and callers use only its address. UCKeyTranslate never reads what the layout
 * points at; it looks the key code up in the table.
 */
#include "standin/keyboard_layout.h"

#include <atomic>
#include <map>

namespace {

// Key codes of the U.S. layout and the unit each types without modifiers.
const std::map<UInt16, UniChar>& USKeys()
{
    static const std::map<UInt16, UniChar> keys = [] {
        std::map<UInt16, UniChar> table;
        const char* letters = "asdfhgzxcv";
        // Codes 0 through 9 take the letters of this string in order, so code 0 types 'a' and code
        // 9 types 'v'.
        for (UInt16 code = 0; code < 10; ++code)
            table[code] = UniChar(letters[code]);
        const std::pair<UInt16, char> rest[] = {{11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'},
            {17, 't'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {24, '='}, {25, '9'},
            {26, '7'}, {27, '-'}, {28, '8'}, {29, '0'}, {30, ']'}, {31, 'o'}, {32, 'u'}, {33, '['}, {34, 'i'},
            {35, 'p'}, {36, 0x0D}, {37, 'l'}, {38, 'j'}, {39, '\''}, {40, 'k'}, {41, ';'}, {42, '\\'}, {43, ','},
            {44, '/'}, {45, 'n'}, {46, 'm'}, {47, '.'}, {48, 0x09}, {49, ' '}, {50, '`'}, {51, 0x08}, {53, 0x1B},
            {76, 0x03}, {117, 0x7F}};
        for (const auto& [code, unit] : rest)
            table[code] = UniChar(UInt8(unit));
        return table;
    }();
    return keys;
}

std::atomic<bool> gLayoutPresent {true};

// What the resource handle points at: only its address matters to callers.
char gLayoutData = 0;
char* gLayoutPointer = &gLayoutData;

}

// Every selector answers 0, which for smKeyScript is script 0.
long GetScriptManagerVariable(short)
{
    return 0;
}

long GetScriptVariable(short script, short selector)
{
    return script == 0 && selector == smScriptKeys ? standin::events::kBuiltInLayoutID : 0;
}

Handle GetResource(ResType type, short id)
{
    if (type != kUCKeyboardLayoutResource || id != standin::events::kBuiltInLayoutID || !gLayoutPresent)
        return nullptr;
    // The answer is the address of one static pointer, so every successful call answers the same
    // handle.
    return &gLayoutPointer;
}

OSStatus UCKeyTranslate(const UCKeyboardLayout* layout, UInt16 keyCode, UInt16 keyAction, UInt32 modifierKeyState,
    UInt32, OptionBits, UInt32* deadKeyState, UniCharCount maxStringLength, UniCharCount* actualStringLength,
    UniChar unicodeString[])
{
    // Keyboard type and options are not consulted, and any modifier bit at all answers paramErr.
    if (!layout || !actualStringLength || (keyAction != kUCKeyActionDisplay && keyAction != kUCKeyActionDown)
        || modifierKeyState != 0)
        return paramErr;
    // The dead-key state is cleared on each call, so no dead key carries into the next call.
    if (deadKeyState)
        *deadKeyState = 0;
    *actualStringLength = 0;
    const auto found = USKeys().find(keyCode);
    // A code missing from the table, such as 52, answers noErr with length 0.
    if (found == USKeys().end())
        return noErr;
    // The buffer is checked only once there is a unit to write, so a zero-length buffer with an
    // unknown key still answers noErr.
    if (maxStringLength < 1 || !unicodeString)
        return kUCOutputBufferTooSmall;
    unicodeString[0] = found->second;
    *actualStringLength = 1;
    return noErr;
}

namespace standin::events {

void SetKeyboardLayoutPresent(bool present)
{
    gLayoutPresent = present;
}

}

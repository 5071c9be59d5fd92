#pragma once
// The keyboard script and its layout. One built-in U.S. layout stands for the system's: the
// keyboard script's layout variable names it, GetResource('uchr', that id) answers it, and
// UCKeyTranslate turns a key code into the unit that key types without modifiers. A test may take
// the layout away (GetResource then answers null).

#include "standin/core.h"

using Handle = char**;
using OptionBits = UInt32;
struct UCKeyboardLayout;

inline constexpr short smKeyScript = 22;
inline constexpr short smScriptKeys = 32;
inline constexpr ResType kUCKeyboardLayoutResource = 'uchr';
inline constexpr UInt16 kUCKeyActionDown = 0;
inline constexpr UInt16 kUCKeyActionDisplay = 3;
inline constexpr OptionBits kUCKeyTranslateNoDeadKeysBit = 0;
inline constexpr OSStatus kUCOutputBufferTooSmall = -25340;
inline constexpr OSStatus resNotFound = -192;

// smKeyScript: the keyboard script (0, Roman); other selectors answer 0.
long GetScriptManagerVariable(short selector);
// smScriptKeys of script 0: the built-in layout's id; anything else answers 0.
long GetScriptVariable(short script, short selector);
// The built-in layout for ('uchr', its id) while it is present; null otherwise. Not owned by the caller.
Handle GetResource(ResType type, short id);
// Only kUCKeyActionDisplay and kUCKeyActionDown with no modifier keys are known (paramErr otherwise);
// a key code the layout lacks types nothing (length 0).
OSStatus UCKeyTranslate(const UCKeyboardLayout* layout, UInt16 keyCode, UInt16 keyAction, UInt32 modifierKeyState,
    UInt32 keyboardType, OptionBits keyTranslateOptions, UInt32* deadKeyState, UniCharCount maxStringLength,
    UniCharCount* actualStringLength, UniChar unicodeString[]);

namespace standin::events {

inline constexpr short kBuiltInLayoutID = 0;
void SetKeyboardLayoutPresent(bool present);

}

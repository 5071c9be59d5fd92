#pragma once
// The 'Winp' frame: user input put into a process's main queue as user events without a marker
// (standin::events::PostUserInput), served beside the other toolkit frames. Big-endian fields:
//   'Winp' class (U32), kind (U32), then
//     'mous': h, v (S16), modifiers (U32), button (U16), click count (U32), wheel axis (U16), wheel delta (S32)
//     'keyb': key code (U32), character (U8), modifiers (U32)[, keyboard type (U32)]; kind 4 (modifiers
//             changed) uses only the modifiers
//   -> 'Winp' status (S32): noErr, or paramErr for a malformed frame or another class or kind

#include "standin/input_routing.h"
#include "standin/process/socket.h"

namespace standin::toolkit {

inline constexpr FourCharCode kInputFrame = 'Winp';
inline constexpr std::size_t kMouseInputSize = 20;
inline constexpr std::size_t kKeyInputSize = 9;
inline constexpr std::size_t kKeyInputWithTypeSize = 13;

inline Frame EncodeInput(const standin::events::MouseInput& input)
{
    Bytes payload;
    PutU32(payload, kEventClassMouse);
    PutU32(payload, input.kind);
    PutU16(payload, UInt16(input.where.h));
    PutU16(payload, UInt16(input.where.v));
    PutU32(payload, input.modifiers);
    PutU16(payload, input.button);
    PutU32(payload, input.clickCount);
    PutU16(payload, input.wheelAxis);
    PutU32(payload, UInt32(input.wheelDelta));
    return {kInputFrame, std::move(payload)};
}

inline Frame EncodeInput(const standin::events::KeyInput& input)
{
    Bytes payload;
    PutU32(payload, kEventClassKeyboard);
    PutU32(payload, input.kind);
    PutU32(payload, input.keyCode);
    payload.push_back(UInt8(input.character));
    PutU32(payload, input.modifiers);
    PutU32(payload, input.keyboardType);
    return {kInputFrame, std::move(payload)};
}

}

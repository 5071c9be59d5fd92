#include "internal.h"

#include "standin/input_routing.h"
#include "standin/process/socket.h"
#include "standin/toolkit/input_frame.h"
#include "standin/toolkit/remote.h"

namespace standin::toolkit::detail {

// 'Winp': user input into the main queue, as it would arrive from the devices.
void ServeInput(Connection& connection, const Frame& frame)
{
    OSStatus status = paramErr;
    const std::vector<UInt8>& p = frame.payload;
    if (p.size() >= 8) {
        const EventClass eventClass = GetU32(p.data());
        const EventKind kind = GetU32(p.data() + 4);
        const UInt8* at = p.data() + 8;
        if (eventClass == kEventClassMouse && p.size() == 8 + kMouseInputSize) {
            standin::events::MouseInput input {kind, Point {SInt16(GetU16(at + 2)), SInt16(GetU16(at))}};
            input.modifiers = GetU32(at + 4);
            input.button = GetU16(at + 8);
            input.clickCount = GetU32(at + 10);
            input.wheelAxis = GetU16(at + 14);
            input.wheelDelta = SInt32(GetU32(at + 16));
            // A person's press begins: the last one was let go, and steps of it that nothing
            // tracked (a pop-up menu answered without tracking) would be taken for this one's,
            // turning the first click of a double-click into a drag.
            if (kind == kEventMouseDown)
                standin::toolkit::ClearMouseSteps();
            status = standin::events::PostUserInput(input);
        } else if (eventClass == kEventClassKeyboard
            && (p.size() == 8 + kKeyInputSize || p.size() == 8 + kKeyInputWithTypeSize)) {
            standin::events::KeyInput input {kind, GetU32(at), char(at[4]), GetU32(at + 5)};
            if (p.size() == 8 + kKeyInputWithTypeSize)
                input.keyboardType = GetU32(at + 9);
            status = standin::events::PostUserInput(input);
        }
    }
    Bytes payload;
    PutU32(payload, UInt32(status));
    connection.Send({kInputFrame, std::move(payload)});
}

}

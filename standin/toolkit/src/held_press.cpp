#include "internal.h"

#include "standin/process/socket.h"
#include "standin/toolkit/held_press.h"

#include <cstdlib>

namespace standin::toolkit {

namespace {

constexpr std::size_t kStepSize = 18;

void HeldPress(Connection& connection, const Frame& frame)
{
    std::vector<MouseStep> steps;
    if (frame.payload.size() >= 4) {
        const UInt32 count = GetU32(frame.payload.data());
        if (frame.payload.size() == 4 + std::size_t(count) * kStepSize)
            for (UInt32 i = 0; i < count; ++i) {
                const UInt8* at = frame.payload.data() + 4 + i * kStepSize;
                MouseStep step { GetU16(at), Point { SInt16(GetU16(at + 2)), SInt16(GetU16(at + 4)) }, GetU32(at + 6) };
                step.after = double(GetU32(at + 10)) / 1000.0;
                step.snapshot = (GetU32(at + 14) & 1) != 0;
                steps.push_back(step);
            }
    }
    if (!steps.empty()) {
        // The last press was let go before this one began: steps of it that nothing tracked (a press
        // on no control) are spent, or this press would take them for its own. Until then they stay,
        // for a hold that is tracked after the click's handler has returned (a value window).
        ClearMouseSteps();
        QueueMouseSteps(steps);
        standin::events::SetButtonState(1);
    }
    Bytes payload;
    PutU32(payload, UInt32(steps.size()));
    connection.Send({ kHeldPressFrame, std::move(payload) });
}

}

void ServeHeldPress() { RegisterMessageKind(kHeldPressFrame, HeldPress); }

namespace detail {

void PhotographVisibleWindows()
{
    const char* folder = std::getenv("TRELVO_STANDIN_SNAPSHOTS");
    if (!folder || !*folder)
        return;
    for (WindowRef window : WindowOrder())
        if (window->visible) {
            const std::string path = std::string(folder) + "/" + SnapshotFileName(window);
            SnapshotWindow(window, path.c_str());
        }
}

}

}

#pragma once
// Core Graphics' posting of keyboard input: CGPostKeyboardEvent puts raw key events (without any
// marker) into the process's own main queue, as input arriving at the process would. Command,
// Shift, Option and Control key presses (virtual keys 55, 56, 58, 59) are held until released and
// give the following keys their modifiers. The local-events suppression interval is recorded.

#include "standin/screen_refresh.h"

#include <vector>

using CGCharCode = UInt16;
using CGKeyCode = UInt16;
using CFTimeInterval = double;

CGError CGPostKeyboardEvent(CGCharCode character, CGKeyCode virtualKey, bool keyDown);
CGError CGSetLocalEventsSuppressionInterval(CFTimeInterval seconds);

namespace standin::graphics {

struct PostedKey {
    CGCharCode character;
    CGKeyCode virtualKey;
    bool keyDown;
};
// Every key posted, in order; cleared by tests.
std::vector<PostedKey> PostedKeys();
void ClearPostedKeys();
// The last suppression interval set; -1 when none was.
CFTimeInterval LocalEventsSuppressionInterval();

}

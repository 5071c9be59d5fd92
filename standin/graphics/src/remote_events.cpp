/*
 * Posts synthetic key events to the main event queue and records every posted key for tests, under
 * one shared lock. The four modifier keys only update a held-modifier mask and are never queued.
 * Each other key is sent with the mask as it stands at that moment. The suppression interval is
 * only stored and read back.
 */
#include "standin/remote_events.h"

#include "standin/core/recorded_calls.h"
#include "standin/events.h"

#include <mutex>

namespace {

struct RemoteEvents {
    std::mutex mutex;
    standin::RecordedCalls<standin::graphics::PostedKey> posted;
    UInt32 modifiers = 0;
    CFTimeInterval suppression = -1;
};

RemoteEvents& State()
{
    static RemoteEvents state;
    return state;
}

// Maps four virtual key codes to modifier bits; any other key returns 0, meaning it is not a
// modifier.
UInt32 ModifierOf(CGKeyCode virtualKey)
{
    switch (virtualKey) {
    case 55: return cmdKey;
    case 56: return shiftKey;
    case 58: return optionKey;
    case 59: return controlKey;
    }
    return 0;
}

}

CGError CGPostKeyboardEvent(CGCharCode character, CGKeyCode virtualKey, bool keyDown)
{
    RemoteEvents& state = State();
    UInt32 modifiers = 0;
    {
        std::lock_guard lock(state.mutex);
        // Under the state's lock, so the keys read back in the order their modifiers took effect.
        state.posted.Record({character, virtualKey, keyDown});
        if (const UInt32 modifier = ModifierOf(virtualKey)) {
            // Key down sets the bit and key up clears it, so shift down then command down leaves
            // shiftKey | cmdKey.
            state.modifiers = keyDown ? (state.modifiers | modifier) : (state.modifiers & ~modifier);
            return kCGErrorSuccess;
        }
        // The mask is copied under the lock so the event can be built and posted without holding
        // it.
        modifiers = state.modifiers;
    }
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassKeyboard, keyDown ? kEventRawKeyDown : kEventRawKeyUp, GetCurrentEventTime(),
            kEventAttributeUserEvent, &event) != noErr)
        return kCGErrorFailure;
    const UInt32 keyCode = virtualKey;
    // Only the low byte of the character is sent.
    const char text = char(character);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, sizeof text, &text);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    const OSStatus status = PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
    return status == noErr ? kCGErrorSuccess : kCGErrorFailure;
}

CGError CGSetLocalEventsSuppressionInterval(CFTimeInterval seconds)
{
    std::lock_guard lock(State().mutex);
    State().suppression = seconds;
    return kCGErrorSuccess;
}

namespace standin::graphics {

std::vector<PostedKey> PostedKeys() { return State().posted.Snapshot(); }

void ClearPostedKeys() { State().posted.Clear(); }

CFTimeInterval LocalEventsSuppressionInterval()
{
    std::lock_guard lock(State().mutex);
    return State().suppression;
}

}

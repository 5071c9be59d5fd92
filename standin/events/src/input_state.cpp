/*
 * Keeps process-wide atomic modifier and mouse-button state that callers set directly. The
 * GetCurrentEvent variants prefer the parameters of the event being handled. They fall back to
 * this state when there is no such event or it lacks the parameter.
 */
#include "event_internal.h"

namespace {

std::atomic<UInt32> g_modifiers { 0 };
std::atomic<UInt32> g_buttons { 0 };

}

UInt32 GetCurrentKeyModifiers() { return g_modifiers.load(); }
UInt32 GetCurrentButtonState() { return g_buttons.load(); }
// Only bit 0 of the button state counts here, so a state of 6 answers false.
Boolean Button() { return (g_buttons.load() & 1) != 0; }

UInt32 GetCurrentEventKeyModifiers()
{
    UInt32 modifiers = 0;
    if (EventRef event = GetCurrentEvent();
        event
        && GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers)
            == noErr)
        return modifiers;
    return g_modifiers.load();
}

UInt32 GetCurrentEventButtonState()
{
    UInt32 chord = 0;
    if (EventRef event = GetCurrentEvent();
        event
        && GetEventParameter(event, kEventParamMouseChord, typeUInt32, nullptr, sizeof chord, nullptr, &chord) == noErr)
        return chord;
    return g_buttons.load();
}

namespace standin::events {

void SetKeyModifiers(UInt32 modifiers) { g_modifiers.store(modifiers); }
void SetButtonState(UInt32 buttons) { g_buttons.store(buttons); }

}

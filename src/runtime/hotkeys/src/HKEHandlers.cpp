/*
 * Implements the keyboard and device-button handlers and the shared tracing of caught exceptions.
 * Each handler checks the event's class and kind, reads its parameters, builds an event info over
 * the collection passed as user data, and opens the menu that info finds. A missing required
 * parameter, a foreign signature, no menu found or an exception all return eventNotHandledErr, so
 * the event goes on to the next handler.
 */
#include "hotkeys/HKEHandlers.h"

#include "CoreTrace.h"
#include "CorvantCocoaUtils.h"
#include "QvxUtils.h"
#include "ZephrinInterface.h"
#include "hotkeys/HKEEventInfo.h"

#include <standin/opentop/exception.h>
#include <standin/ppx.h>

#include <string>

namespace {

// Opens the menu the event info finds; noErr when there was one.
OSStatus Activate(const HKEEventInfo& info)
{
    const std::wstring menu = HKEEventActivation::findMenu(info);
    if (menu.empty())
        return eventNotHandledErr;
    HKEEventActivation::activateMenu(menu);
    return noErr;
}

}

void HKETraceCaughtException(const char* name)
{
    std::string text = name;
    try {
        // Rethrows the exception being handled so that the catch clauses below can sort it by
        // type; with no active exception, a bare throw calls std::terminate.
        throw;
    } catch (const ot::Exception& error) {
        text += ": OpenTop Exception: " + qvx::stringValue(error) + ".";
    } catch (const PPx::Exception& error) {
        text += ": PPx Exception: " + qvx::stringValue(error) + ".";
    } catch (const std::exception& error) {
        text += std::string(": std::exception: ") + error.what() + ".";
    } catch (...) {
        text += ": unrecognized exception.";
    }
    qvx::CoreTrace(qvx::kTraceLifeCycle, text);
}

OSStatus HKERegisteredKeybHotKeyHandler(EventHandlerCallRef, EventRef event, void* collection)
{
    try {
        // Only hot-key presses are served; every other keyboard event passes on.
        if (GetEventClass(event) != kEventClassKeyboard || GetEventKind(event) != kEventHotKeyPressed)
            return eventNotHandledErr;
        EventHotKeyID id {};
        if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id, nullptr, &id)
            != noErr)
            return eventNotHandledErr;
        // Other code of the process registers hot keys under its own signature.
        if (id.signature != kHKEHotKeySignature)
            return eventNotHandledErr;
        // The temporary event info lives until Activate returns, which covers both the search and
        // the sending.
        return Activate(HKEKeyboardEventInfo(static_cast<const HKEHotKeysCollection*>(collection), id.id));
    } catch (...) {
        HKETraceCaughtException("HKERegisteredKeybHotKeyHandler");
    }
    // Reached only after an exception, which has already been traced.
    return eventNotHandledErr;
}

OSStatus HKEZephrinHotKeyHandler(EventHandlerCallRef, EventRef event, void* collection)
{
    try {
        if (GetEventClass(event) != kEventClassZephrin || GetEventKind(event) != kEventZephrinButtonDown)
            return eventNotHandledErr;
        // A button-down without modifier state counts as pressed with none.
        UInt32 modifiers = 0;
        if (GetEventParameter(event, kEventParamZephrinModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                &modifiers)
            != noErr)
            modifiers = 0;
        // The button number is required; without it the event passes on.
        SInt16 button = 0;
        if (GetEventParameter(event, kEventParamZephrinButton, typeSInt16, nullptr, sizeof button, nullptr, &button)
            != noErr)
            return eventNotHandledErr;
        return Activate(HKEZephrinEventInfo(static_cast<const HKEHotKeysCollection*>(collection), button, modifiers));
    } catch (...) {
        HKETraceCaughtException("HKEZephrinHotKeyHandler");
    }
    return eventNotHandledErr;
}

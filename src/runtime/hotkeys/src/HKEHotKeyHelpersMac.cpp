/*
 * Registers keyboard hot keys with the Carbon hot key API under a signature-and-id pair, and
 * compares mouse event flags against modifier bits.
 */
#include "hotkeys/HKEHotKeyHelpers.h"

#include "CoreTrace.h"
#include "hotkeys/HKEHotKey.h"

#include <cstdio>

HKEHotKeyKeyboardHelperMac::HKEHotKeyKeyboardHelperMac(UInt32 id)
    : m_carbonId { kHKEHotKeySignature, id }
{
}

std::string HKEHotKeyKeyboardHelperMac::stringValue() const
{
    return "carbonId.id=" + std::to_string(m_carbonId.id) + ";";
}

OSStatus HKEHotKeyKeyboardHelperMac::install(const HKEHotKeyKeyboard& hotKey)
{
    // A VirtualKey that was not a number names no key: nothing arbitrary gets registered.
    const OSStatus status = hotKey.keyCodeIsValid()
        ? RegisterEventHotKey(hotKey.keyCode(), hotKey.modifBits(), m_carbonId, GetApplicationEventTarget(), 0, &m_ref)
        : OSStatus(eventHotKeyInvalidErr);
    // Every other status, noErr included, is traced with its numeric code.
    if (status == eventHotKeyInvalidErr) {
        qvx::CoreTrace(qvx::kTraceMessages, "HKE::HKEHotKeyKeyboard::install: eventHotKeyInvalidErr");
    } else if (status == eventHotKeyExistsErr) {
        qvx::CoreTrace(qvx::kTraceMessages,
            "HKE::HKEHotKeyKeyboard::install: The hotkey combination you chose already exist.");
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "HKE::HKEHotKeyKeyboard::install: RegisterEventHotKey resCode = %u;",
            unsigned(status));
        qvx::CoreTrace(qvx::kTraceMessages, text);
    }
    return status;
}

OSStatus HKEHotKeyKeyboardHelperMac::uninstall()
{
    const OSStatus status = UnregisterEventHotKey(m_ref);
    // Cleared whatever the result, so a later install starts from no reference.
    m_ref = nullptr;
    return status;
}

bool HKEHotKeyMouseHelperMac::modifiersAreMatching(unsigned long modifBits) const
{
    static const std::pair<unsigned long, std::uint64_t> kKeys[] = { { shiftKey, kCGEventFlagMaskShift },
        { cmdKey, kCGEventFlagMaskCommand }, { controlKey, kCGEventFlagMaskControl },
        { optionKey, kCGEventFlagMaskAlternate } };
    // Each of the four modifiers must be held in the event exactly when its bit is set, and other
    // event flags are not consulted. For example, bits cmdKey against flags command+shift fails on
    // shift.
    for (const auto& [bit, flag] : kKeys)
        if (((modifBits & bit) != 0) != ((m_eventFlags & flag) != 0))
            return false;
    return true;
}

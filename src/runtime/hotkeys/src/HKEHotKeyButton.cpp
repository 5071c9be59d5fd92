/*
 * Button hot keys take their button number from the virtual key text, and installing one only sets
 * the flag. Modifier matching is exact on all bits for Zephrin keys and per flag for mouse keys.
 */
#include "hotkeys/HKEHotKey.h"

#include "QvxUtils.h"
#include "hotkeys/HKEHotKeyHelpers.h"

#include <cstdio>

// The number is narrowed to SInt16; an exception from the conversion leaves the constructor, so
// the record yields no key.
HKEHotKeyButton::HKEHotKeyButton(UInt32 id, const HotKeys::c_HotKeyType& record, const std::wstring& app)
    : HKEHotKey(id, record, app)
    , m_buttonNumericValue(SInt16(qvx::ConvertToLong(record.get_VirtualKey())))
{
}

HKEHotKeyButton::HKEHotKeyButton(UInt32 id, const std::wstring& virtualKey, const std::wstring& key,
    const std::wstring& modifs, const std::wstring& device)
    : HKEHotKey(id, virtualKey, key, modifs, device)
    , m_buttonNumericValue(SInt16(qvx::ConvertToLong(virtualKey)))
{
}

std::string HKEHotKeyButton::stringValue() const
{
    char text[40];
    std::snprintf(text, sizeof text, " buttonNumericValue=%hd;", m_buttonNumericValue);
    return HKEHotKey::stringValue() + text;
}

// Device buttons arrive as device events and mouse buttons through the event tap.
OSStatus HKEHotKeyButton::install()
{
    _installed = true;
    return noErr;
}

OSStatus HKEHotKeyButton::uninstall()
{
    _installed = false;
    return noErr;
}

bool HKEHotKeyZephrin::modifiersAreMatching(UInt32 modifierState) const
{
    // All bits must agree, so an extra modifier held down stops the match.
    return modifBits() == modifierState;
}

bool HKEHotKeyMouse::modifiersAreMatching(const HKEHotKeyMouseHelper& eventFlags) const
{
    return eventFlags.modifiersAreMatching(modifBits());
}

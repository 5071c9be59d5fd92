/*
 * Keyboard hot keys turn the virtual key text into a numeric key code at construction and hand
 * registration to an owned helper built with the same id. install and uninstall check _installed
 * first and return 1 when there is nothing to do, so callers that count noErr results skip keys
 * already in that state. Copying gives each object its own helper.
 */
#include "hotkeys/HKEHotKey.h"

#include "CoreTrace.h"
#include "QvxUtils.h"
#include "hotkeys/HKEHotKeyHelpers.h"

#include <stdexcept>

HKEHotKeyKeyboard::HKEHotKeyKeyboard(UInt32 id, const HotKeys::c_HotKeyType& record, const std::wstring& app)
    : HKEHotKey(id, record, app)
    , m_helper(std::make_unique<HKEHotKeyKeyboardHelperMac>(id))
{
    // A failed conversion is only traced; the key is still built with m_keyCodeValid false, so the
    // helper reports eventHotKeyInvalidErr instead of registering it.
    try {
        genKeyCode();
    } catch (const std::exception& error) {
        qvx::CoreTrace(qvx::kTraceLifeCycle,
            std::string("HKEHotKeyKeyboard::ctor: error generating the keyCode: ") + error.what());
    }
}

HKEHotKeyKeyboard::HKEHotKeyKeyboard(UInt32 id, const std::wstring& virtualKey, const std::wstring& key,
    const std::wstring& modifs, const std::wstring& device)
    : HKEHotKey(id, virtualKey, key, modifs, device)
    , m_helper(std::make_unique<HKEHotKeyKeyboardHelperMac>(id))
{
    try {
        genKeyCode();
    } catch (const std::exception& error) {
        qvx::CoreTrace(qvx::kTraceLifeCycle, "HKEHotKeyKeyboard::ctor: error generating the keyCode");
        qvx::CoreTrace(qvx::kTraceLifeCycle, error.what());
    }
}

// The copy holds the same registration data in a helper of its own.
HKEHotKeyKeyboard::HKEHotKeyKeyboard(const HKEHotKeyKeyboard& other)
    : HKEHotKey(other)
    , m_keyCode(other.m_keyCode)
    , m_keyCodeValid(other.m_keyCodeValid)
    , m_helper(std::make_unique<HKEHotKeyKeyboardHelperMac>(
          static_cast<const HKEHotKeyKeyboardHelperMac&>(*other.m_helper)))
{
}

HKEHotKeyKeyboard& HKEHotKeyKeyboard::operator=(const HKEHotKeyKeyboard& other)
{
    if (this != &other) {
        HKEHotKey::operator=(other);
        m_keyCode = other.m_keyCode;
        m_keyCodeValid = other.m_keyCodeValid;
        m_helper = std::make_unique<HKEHotKeyKeyboardHelperMac>(
            static_cast<const HKEHotKeyKeyboardHelperMac&>(*other.m_helper));
    }
    return *this;
}

HKEHotKeyKeyboard::~HKEHotKeyKeyboard() = default;

void HKEHotKeyKeyboard::genKeyCode()
{
    // Cleared first so a throwing conversion leaves the key marked invalid.
    m_keyCodeValid = false;
    m_keyCode = UInt32(qvx::ConvertToLong(virtualKey()));
    m_keyCodeValid = true;
}

std::string HKEHotKeyKeyboard::stringValue() const
{
    return HKEHotKey::stringValue() + "keyCode=" + std::to_string(m_keyCode) + "; " + m_helper->stringValue();
}

OSStatus HKEHotKeyKeyboard::install()
{
    if (_installed)
        return 1;
    const OSStatus status = m_helper->install(*this);
    // A failed registration leaves _installed false, so the next install tries again.
    if (status == noErr)
        _installed = true;
    // Each key's description is built only for a log that keeps it: this runs for every key.
    if (qvx::CoreTraceKeeps(qvx::kTraceSocketSetUp))
        qvx::CoreTrace(qvx::kTraceSocketSetUp, "HKE: installed " + stringValue());
    return status;
}

OSStatus HKEHotKeyKeyboard::uninstall()
{
    if (!_installed)
        return 1;
    const OSStatus status = m_helper->uninstall();
    // Marked uninstalled even if unregistering failed; that failure is only traced.
    _installed = false;
    if (status != noErr)
        qvx::CoreTrace(qvx::kTraceMessages,
            "HKE::HKEHotKeyKeyboard::uninstall: UnregisterEventHotKey resCode = " + std::to_string(UInt32(status)));
    if (qvx::CoreTraceKeeps(qvx::kTraceMessages))
        qvx::CoreTrace(qvx::kTraceMessages, "HKE: uninstalled " + stringValue());
    return status;
}

bool HKEHotKeyKeyboard::checkConsistency() const
{
    // Keyboard keys also need non-blank modifiers, so a bare key is rejected.
    return HKEHotKey::checkConsistency() && !qvx::Trim(modifs()).empty();
}

#pragma once
// The platform side of one hot key: registering a keyboard shortcut with the system, and comparing
// a mouse event's modifier flags with a hot key's modifier bits.

#include <standin/events.h>
#include <standin/toolkit/event_taps.h>

#include <cstdint>
#include <string>

class HKEHotKeyKeyboard;

inline constexpr OSType kHKEHotKeySignature = 'Crvt';

class HKEHotKeyKeyboardHelper {
public:
    virtual ~HKEHotKeyKeyboardHelper() = default;
    virtual std::string stringValue() const { return std::string(); }
    virtual OSStatus install(const HKEHotKeyKeyboard& hotKey) = 0;
    virtual OSStatus uninstall() = 0;
};

class HKEHotKeyKeyboardHelperMac : public HKEHotKeyKeyboardHelper {
public:
    explicit HKEHotKeyKeyboardHelperMac(UInt32 id);

    std::string stringValue() const override;
    // Registers on the application target under carbonId; the status is traced and returned.
    OSStatus install(const HKEHotKeyKeyboard& hotKey) override;
    OSStatus uninstall() override;

private:
    EventHotKeyID m_carbonId;
    EventHotKeyRef m_ref = nullptr;
};

class HKEHotKeyMouseHelper {
public:
    virtual ~HKEHotKeyMouseHelper() = default;
    virtual bool modifiersAreMatching(unsigned long modifBits) const = 0;
};

class HKEHotKeyMouseHelperMac : public HKEHotKeyMouseHelper {
public:
    explicit HKEHotKeyMouseHelperMac(std::uint64_t eventFlags) : m_eventFlags(eventFlags) {}
    // Shift, command, control and option must agree; every other flag is ignored.
    bool modifiersAreMatching(unsigned long modifBits) const override;

private:
    std::uint64_t m_eventFlags;
};

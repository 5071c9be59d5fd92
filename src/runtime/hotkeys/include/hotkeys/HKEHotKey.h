#pragma once
// One hot key: a keyboard shortcut registered with the system, a device button or a mouse button,
// each pressed together with modifier keys. One object serves every application whose "~hotkeys"
// binds the same combination: apps[i] opens menus[i].

#include "generated/HotKeys.h"
#include "menus/HotKeyText.h"

#include <standin/core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The device kinds are the menu model's; both spellings name the same texts.
inline const wchar_t* const kHKEKeyboardDevice = orbimenu::kKeyboardDevice;
inline const wchar_t* const kHKEMouseDevice = orbimenu::kMouseDevice;
inline const wchar_t* const kHKEZephrinDevice = orbimenu::kZephrinDevice;

class HKEHotKey {
public:
    static const std::wstring kModifDelimiter;
    static const std::wstring kShiftModif;
    static const std::wstring kCtrlModif;
    static const std::wstring kOptModif;
    static const std::wstring kCmdModif;

    HKEHotKey(UInt32 id, const HotKeys::c_HotKeyType& record, const std::wstring& app);
    HKEHotKey(UInt32 id, const std::wstring& virtualKey, const std::wstring& key, const std::wstring& modifs,
        const std::wstring& device);
    HKEHotKey(const HKEHotKey&) = default;
    HKEHotKey& operator=(const HKEHotKey&) = default;
    virtual ~HKEHotKey();

    virtual const std::wstring& device() const { return m_device; }
    virtual const std::wstring& key() const { return m_key; }
    virtual const std::wstring& virtualKey() const { return m_virtualKey; }
    virtual const std::wstring& modifs() const { return m_modifs; }
    virtual const std::vector<std::wstring>& apps() const { return m_apps; }
    virtual const std::vector<std::wstring>& menus() const { return m_menus; }
    virtual UInt32 modifBits() const { return m_modifBits; }
    virtual std::wstring stringId() const { return m_stringId; }
    virtual UInt32 numericId() const { return m_id; }
    virtual std::string stringValue() const;
    virtual void addMenu(const std::wstring& menu, const std::wstring& app);
    // The number of applications left.
    virtual unsigned removeMenuWithApp(const std::wstring& app);
    [[nodiscard]] virtual OSStatus install() = 0;
    virtual OSStatus uninstall() = 0;
    virtual void repostHotKeyEvent() {}
    virtual bool operator==(const HKEHotKey& other) const;
    virtual bool operator!=(const HKEHotKey& other) const;
    virtual bool checkConsistency() const;
    virtual void setModifs(const std::wstring& modifs);

    bool isInstalled() const { return _installed; }

protected:
    bool _installed = false;

private:
    void genModifBits();
    void genStringId();

    std::wstring m_device;
    std::wstring m_key;
    std::wstring m_virtualKey;
    std::wstring m_modifs;
    UInt32 m_modifBits = 0;
    std::vector<std::wstring> m_menus;
    std::vector<std::wstring> m_apps;
    std::wstring m_stringId;
    UInt32 m_id = 0;
};

class HKEHotKeyKeyboardHelper;

class HKEHotKeyKeyboard : public HKEHotKey {
public:
    HKEHotKeyKeyboard(UInt32 id, const HotKeys::c_HotKeyType& record, const std::wstring& app);
    HKEHotKeyKeyboard(UInt32 id, const std::wstring& virtualKey, const std::wstring& key, const std::wstring& modifs,
        const std::wstring& device);
    HKEHotKeyKeyboard(const HKEHotKeyKeyboard& other);
    HKEHotKeyKeyboard& operator=(const HKEHotKeyKeyboard& other);
    ~HKEHotKeyKeyboard() override;

    std::string stringValue() const override;
    [[nodiscard]] OSStatus install() override;
    OSStatus uninstall() override;
    bool checkConsistency() const override;

    UInt32 keyCode() const { return m_keyCode; }
    // False when VirtualKey was not a number: such a hot key is never registered.
    bool keyCodeIsValid() const { return m_keyCodeValid; }

protected:
    // Throws std::domain_error when virtualKey is not a number.
    void genKeyCode();

private:
    UInt32 m_keyCode = 0;
    bool m_keyCodeValid = false;
    std::unique_ptr<HKEHotKeyKeyboardHelper> m_helper;
};

class HKEHotKeyMouseHelper;

// Device buttons and mouse buttons: nothing is registered with the system.
class HKEHotKeyButton : public HKEHotKey {
public:
    // Throw std::domain_error when VirtualKey is not a number.
    HKEHotKeyButton(UInt32 id, const HotKeys::c_HotKeyType& record, const std::wstring& app);
    HKEHotKeyButton(UInt32 id, const std::wstring& virtualKey, const std::wstring& key, const std::wstring& modifs,
        const std::wstring& device);

    std::string stringValue() const override;
    [[nodiscard]] OSStatus install() override;
    OSStatus uninstall() override;

    SInt16 buttonNumericValue() const { return m_buttonNumericValue; }

private:
    SInt16 m_buttonNumericValue = 0;
};

class HKEHotKeyZephrin : public HKEHotKeyButton {
public:
    using HKEHotKeyButton::HKEHotKeyButton;
    // Every bit must agree, so Caps Lock or any other extra bit breaks the match.
    bool modifiersAreMatching(UInt32 modifierState) const;
};

class HKEHotKeyMouse : public HKEHotKeyButton {
public:
    using HKEHotKeyButton::HKEHotKeyButton;
    bool modifiersAreMatching(const HKEHotKeyMouseHelper& eventFlags) const;
};

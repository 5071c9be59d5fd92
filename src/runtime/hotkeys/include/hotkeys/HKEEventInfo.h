#pragma once
// What fired: a registered keyboard hot key, a device button or a mouse button, described so that
// the activation can find the hot keys related to it. Event infos live on a handler's stack.

#include "hotkeys/HKEHotKeyHelpers.h"

#include <standin/core.h>

#include <string>

class HKEHotKey;
class HKEHotKeysCollection;

class HKEEventInfo {
public:
    explicit HKEEventInfo(const HKEHotKeysCollection* collection) : m_collection(collection) { }
    const HKEHotKeysCollection* collection() const { return m_collection; }
    // The hot key related to the event, or null; `goOn` false when no other candidate can be.
    // Throws std::bad_cast for a candidate whose device does not match its class.
    virtual const HKEHotKey* relatedHotKey(const HKEHotKey& candidate, bool* goOn) const = 0;

protected:
    ~HKEEventInfo() = default;

private:
    const HKEHotKeysCollection* m_collection;
};

class HKEKeyboardEventInfo : public HKEEventInfo {
public:
    HKEKeyboardEventInfo(const HKEHotKeysCollection* collection, UInt32 id) : HKEEventInfo(collection), m_id(id) { }
    // The registered hot key itself, whatever the candidate.
    const HKEHotKey* relatedHotKey(const HKEHotKey& candidate, bool* goOn) const override;

private:
    UInt32 m_id;
};

class HKEZephrinEventInfo : public HKEEventInfo {
public:
    HKEZephrinEventInfo(const HKEHotKeysCollection* collection, SInt16 button, UInt32 modifiers)
        : HKEEventInfo(collection)
        , m_button(button)
        , m_modifiers(modifiers)
    {
    }
    const HKEHotKey* relatedHotKey(const HKEHotKey& candidate, bool* goOn) const override;

private:
    SInt16 m_button;
    UInt32 m_modifiers;
};

class HKEMouseEventInfo : public HKEEventInfo {
public:
    // `button` is the system's button number plus one.
    HKEMouseEventInfo(const HKEHotKeysCollection* collection, SInt32 button, const HKEHotKeyMouseHelper* flags)
        : HKEEventInfo(collection)
        , m_button(button)
        , m_flags(flags)
    {
    }
    const HKEHotKey* relatedHotKey(const HKEHotKey& candidate, bool* goOn) const override;

private:
    SInt32 m_button;
    const HKEHotKeyMouseHelper* m_flags;
};

// Matches an event against the collection and asks the core's event server for the menu.
class HKEEventActivation {
public:
    // The front application's menu of the first related hot key serving it, else the menu of the
    // last related "_System_" entry: the folder's full path, "/" and the menu; empty for none.
    static std::wstring findMenu(const HKEEventInfo& info);
    // Sends "display_menu" with the menu reference to the core's own event server.
    static void activateMenu(const std::wstring& menu);
};

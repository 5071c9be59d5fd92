/*
 * Hot keys live in a process-wide list guarded by its own mutex, and each one is matched by key
 * code and the four modifier bits that count. Registering a key and modifier pair that is already
 * registered is refused. PressHotKey finds the match and copies it out under the lock. It then
 * sends pressed and released keyboard events to the registered target outside the lock, so those
 * handlers may register or unregister hot keys. The target is held weakly, so a registration never
 * keeps its target alive.
 */
#include "event_internal.h"

#include <algorithm>

struct OpaqueEventHotKeyRef {
    UInt32 keyCode;
    UInt32 modifiers;
    EventHotKeyID id;
    std::weak_ptr<OpaqueEventTargetRef> target;
};

namespace {

// Modifier bits that take part in matching a hot key.
constexpr UInt32 kHotKeyModifierMask = cmdKey | shiftKey | optionKey | controlKey;

std::mutex g_hotKeysMutex;
std::vector<std::unique_ptr<OpaqueEventHotKeyRef>> g_hotKeys;

void SendHotKeyEvent(EventKind kind, const OpaqueEventHotKeyRef& hotKey, EventTargetRef target)
{
    EventRef event = nullptr;
    // The event carries the hot key's id as its direct object and the masked modifiers. The send
    // is synchronous, so this function's reference can be released right after it.
    CreateEvent(nullptr, kEventClassKeyboard, kind, GetCurrentEventTime(), kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, sizeof hotKey.id, &hotKey.id);
    const UInt32 modifiers = hotKey.modifiers;
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTarget(event, target);
    ReleaseEvent(event);
}

}

OSStatus RegisterEventHotKey(UInt32 keyCode, UInt32 modifiers, EventHotKeyID id, EventTargetRef target,
    OptionBits, EventHotKeyRef* outRef)
{
    if (!target || !outRef)
        return paramErr;
    // Only key codes 0 through 127 are accepted.
    if (keyCode > 0x7F)
        return eventHotKeyInvalidErr;
    // Bits outside the mask are dropped before both the duplicate check and storage, so extra bits
    // never make two registrations differ.
    modifiers &= kHotKeyModifierMask;
    std::lock_guard lock(g_hotKeysMutex);
    for (auto& existing : g_hotKeys)
        if (existing->keyCode == keyCode && existing->modifiers == modifiers)
            return eventHotKeyExistsErr;
    auto hotKey = std::make_unique<OpaqueEventHotKeyRef>(
        OpaqueEventHotKeyRef { keyCode, modifiers, id, target->weak_from_this() });
    *outRef = hotKey.get();
    g_hotKeys.push_back(std::move(hotKey));
    return noErr;
}

OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey)
{
    std::lock_guard lock(g_hotKeysMutex);
    auto found = std::find_if(g_hotKeys.begin(), g_hotKeys.end(), [&](auto& held) { return held.get() == hotKey; });
    if (!hotKey || found == g_hotKeys.end())
        return paramErr;
    g_hotKeys.erase(found);
    return noErr;
}

namespace standin::events {

bool PressHotKey(UInt32 keyCode, UInt32 modifiers)
{
    // The same mask as registration, so a press with extra modifier bits still finds the hot key.
    modifiers &= kHotKeyModifierMask;
    OpaqueEventHotKeyRef pressed {};
    std::shared_ptr<OpaqueEventTargetRef> target;
    {
        std::lock_guard lock(g_hotKeysMutex);
        auto found = std::find_if(g_hotKeys.begin(), g_hotKeys.end(),
            [&](auto& held) { return held->keyCode == keyCode && held->modifiers == modifiers; });
        if (found == g_hotKeys.end())
            return false;
        // The entry is copied so that the sends below use a snapshot, even if the registration is
        // removed while its handlers run.
        pressed = **found;
        target = pressed.target.lock();
    }
    if (!target)
        return true; // registered, but its target is gone: the key is swallowed
    // The global modifier state is set to the hot key's modifiers before sending, so
    // GetCurrentKeyModifiers inside the handlers agrees with the press.
    SetKeyModifiers(modifiers);
    SendHotKeyEvent(kEventHotKeyPressed, pressed, target.get());
    SendHotKeyEvent(kEventHotKeyReleased, pressed, target.get());
    return true;
}

std::size_t HotKeyCount()
{
    std::lock_guard lock(g_hotKeysMutex);
    return g_hotKeys.size();
}

std::vector<RegisteredHotKey> RegisteredHotKeys()
{
    std::lock_guard lock(g_hotKeysMutex);
    std::vector<RegisteredHotKey> registered;
    for (auto& held : g_hotKeys)
        registered.push_back(RegisteredHotKey { held->keyCode, held->modifiers, held->id });
    return registered;
}

}

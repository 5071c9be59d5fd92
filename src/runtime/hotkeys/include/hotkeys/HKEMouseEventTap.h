#pragma once
// The listen-only mouse event tap and the Carbon handlers that the collection installs. Until the
// activation side is built, every handler passes its event on and the tap watches nothing.

#include <standin/events.h>

#include <memory>

class HKEHotKeysCollection;

class HKEMouseEventTap {
public:
    bool isEnabled() const { return m_enabled; }
    void enable(bool on) { m_enabled = on; }

private:
    bool m_enabled = true;
};

std::unique_ptr<HKEMouseEventTap> InitMouseEventTap(HKEHotKeysCollection* collection);

OSStatus HKERegisteredKeybHotKeyHandler(EventHandlerCallRef next, EventRef event, void* collection);
OSStatus HKEZephrinHotKeyHandler(EventHandlerCallRef next, EventRef event, void* collection);
OSStatus HKEFrontAppSwitchHandler(EventHandlerCallRef next, EventRef event, void* collection);
OSStatus HKEUserSessionHandler(EventHandlerCallRef next, EventRef event, void* collection);

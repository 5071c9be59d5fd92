#include "hotkeys/HKEMouseEventTap.h"

std::unique_ptr<HKEMouseEventTap> InitMouseEventTap(HKEHotKeysCollection*)
{
    return std::make_unique<HKEMouseEventTap>();
}

OSStatus HKERegisteredKeybHotKeyHandler(EventHandlerCallRef, EventRef, void*)
{
    return eventNotHandledErr;
}

OSStatus HKEZephrinHotKeyHandler(EventHandlerCallRef, EventRef, void*)
{
    return eventNotHandledErr;
}

OSStatus HKEFrontAppSwitchHandler(EventHandlerCallRef, EventRef, void*)
{
    return eventNotHandledErr;
}

OSStatus HKEUserSessionHandler(EventHandlerCallRef, EventRef, void*)
{
    return eventNotHandledErr;
}

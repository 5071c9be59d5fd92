/*
 * Watches application, mouse and keyboard events at the dispatcher. While adjusting, it switches
 * the device light and the window with the host's activation. While a write-back is pending, it
 * swallows the user's clicks and keys and lets the plug-in's marked events through.
 */
#include "ValueAdjustment.h"

#include "HudletMac.h"
#include "TrelvoClient.h"
#include "TrelvoEventMarker.h"

#include <iterator>

namespace trl {

namespace {

constexpr UInt32 kDeviceLightControl = '3dsl';
constexpr SInt32 kLightOn = 0x10001;
constexpr SInt32 kLightOff = 0x10000;

void SetDeviceLight(SInt32 value)
{
    SInt32 reply = 0;
    TrelvoControl(kDeviceLightControl, value, &reply);
}

}

OSStatus installEventHandler()
{
    // Installed once; a repeated call returns noErr without adding a handler.
    if (gValueAdjState.handler)
        return noErr;
    static const EventTypeSpec kinds[] {{kEventClassApplication, kEventAppActivated},
        {kEventClassApplication, kEventAppDeactivated}, {kEventClassMouse, kEventMouseDown},
        {kEventClassKeyboard, kEventRawKeyDown}};
    return InstallEventHandler(GetEventDispatcherTarget(), ApplicationEventHandler, std::size(kinds), kinds, nullptr,
        &gValueAdjState.handler);
}

void removeEventHandler()
{
    if (gValueAdjState.handler)
        RemoveEventHandler(gValueAdjState.handler);
    // Cleared so that installEventHandler can install again.
    gValueAdjState.handler = nullptr;
}

OSStatus ApplicationEventHandler(EventHandlerCallRef, EventRef event, void*)
{
    const bool on = vc.InValueAdjustment() && ui;
    switch (GetEventClass(event)) {
    case kEventClassApplication:
        if (on && GetEventKind(event) == kEventAppActivated) {
            SetDeviceLight(kLightOn);
            ui->Show(true, Trelvo::Hudlet::kNoFade);
        } else if (on && GetEventKind(event) == kEventAppDeactivated) {
            SetDeviceLight(kLightOff);
            ui->Show(false, Trelvo::Hudlet::kFade);
        }
        break;
    case kEventClassMouse:
    case kEventClassKeyboard:
        // The user's own clicks and keys would land in the bar while it is being written.
        if (gValueAdjState.pendingWrites > 0 && !IsTrelvoEvent(event))
            return noErr;
        break;
    }
    return eventNotHandledErr;
}

}

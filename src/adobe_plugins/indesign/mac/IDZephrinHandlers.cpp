/*
 * Carbon handlers that turn device and application events into calls on the adjustment manager
 * passed as user data. Device events toggle, scroll, pan, zoom or report the hand's proximity.
 * Clicks, keys, menu opening and window deactivation end a running adjustment. Switching away
 * turns the device lights off and hides the value window, and switching back reshows it when the
 * manager says it should be shown. The window's configure command opens the settings window.
 */
#include "IDZephrinHandlers.h"

#include "IDTrelvoConfig.h"
#include "IDNavigation.h"
#include "IDZephrinManager.h"
#include "ZephrinInterface.h"

namespace qvx {

namespace {

constexpr UInt32 kDeviceLightControl = '3dsl';
constexpr SInt32 kLightsOff = 0x10000;
constexpr UInt32 kConfigureCommand = 'TrQc';

// The returned status is ignored; value starts zero-initialised.
template <class T>
T Parameter(EventRef event, EventParamName name, EventParamType type)
{
    T value {};
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
    return value;
}

// False while the manager has no feedback window.
bool IsShown(const IDZephrinManager& manager) { return manager._feedbackView && manager._feedbackView->IsShown(); }

}

OSStatus ZephrinHandler(EventHandlerCallRef, EventRef event, void* data)
{
    auto* manager = static_cast<IDZephrinManager*>(data);
    if (!manager)
        return eventNotHandledErr;
    try {
        switch (GetEventKind(event)) {
        case kEventZephrinButtonDown: {
            const auto button = Parameter<SInt16>(event, kEventParamZephrinButton, typeSInt16);
            // Button 1 always toggles, button 2 only while the value window is shown, and other
            // buttons do nothing.
            if (button == 1 || (button == 2 && IsShown(*manager)))
                manager->toggleStaticValueAdj();
            break;
        }
        case kEventZephrinScroll:
            manager->updateAttrWithScroll(Parameter<SInt16>(event, kEventParamZephrinIncrement, typeSInt16),
                Parameter<SInt32>(event, kEventParamZephrinScroll, typeSInt32));
            break;
        case kEventZephrinPan:
            IDPanner::instance().panWithDelta(Parameter<SInt16>(event, kEventParamZephrinPanX, typeSInt16),
                Parameter<SInt16>(event, kEventParamZephrinPanY, typeSInt16));
            break;
        case kEventZephrinZoom:
            IDZoomer::instance().zoomWithDelta(Parameter<SInt16>(event, kEventParamZephrinZoom, typeSInt16));
            break;
        case kEventZephrinProximity:
            manager->handleProximityEvent(Parameter<SInt16>(event, kEventParamZephrinHandOn, typeSInt16));
            break;
        default:
            break;
        }
    } catch (...) {
        // The host's event loop must never see an exception.
    }
    // Every event that reaches here with a manager counts as handled, including unknown kinds and
    // ones that threw.
    return noErr;
}

OSStatus EndZephrinAdjHandler(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* manager = static_cast<IDZephrinManager*>(data);
    const UInt32 kind = GetEventKind(event);
    // Key events end the adjustment but return not-handled so the host still processes the
    // keystroke.
    if (GetEventClass(event) == kEventClassKeyboard) {
        if (manager && (kind == kEventRawKeyDown || kind == kEventRawKeyModifiersChanged || kind == kEventHotKeyPressed))
            manager->endAttributeAdjustment();
        return eventNotHandledErr;
    }
    // Mouse, menu and window events end the adjustment and then continue down the handler chain.
    if (manager)
        manager->endAttributeAdjustment();
    return CallNextEventHandler(call, event);
}

OSStatus ContextSwitchHandler(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* manager = static_cast<IDZephrinManager*>(data);
    if (manager && GetEventClass(event) == kEventClassApplication) {
        if (GetEventKind(event) == kEventAppDeactivated) {
            // The lights go off on deactivation whether or not the window is shown.
            TrelvoControl(kDeviceLightControl, kLightsOff, nullptr);
            if (IsShown(*manager))
                manager->hideFeedbackView(kAppSwitch, Trelvo::Hudlet::kNoFade);
        } else if (GetEventKind(event) == kEventAppActivated && manager->_shouldFeedbackViewBeShown) {
            manager->showFeedbackView(kAppSwitch, Trelvo::Hudlet::kNoFade);
        }
    }
    return CallNextEventHandler(call, event);
}

OSStatus FeedbackViewHandler(EventHandlerCallRef call, EventRef event, void*)
{
    HICommand command {};
    // Only the configure command is acted on; every command still goes on to the next handler.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) == noErr
        && command.commandID == kConfigureCommand)
        OpenTrelvoConfigWindow();
    return CallNextEventHandler(call, event);
}

}

/*
 * Mac implementation of the manager's platform helper. Construction installs the device,
 * application-switch and command handlers, links the device, sets up Cocoa and turns the lights
 * off. Destruction ends the device link, removes each handler still installed and turns the lights
 * off again. Every handler is installed on the application target with the manager's static
 * instance as user data. Each Ref field doubles as the installed flag, so a second install reports
 * already installed and removal clears it. The end-of-adjustment handler is the only one installed
 * and removed on demand.
 */
#include "IDZephrinMgrHelperMac.h"

#include "CorvantCocoaUtils.h"
#include "HudletMac.h"
#include "IDAttributeTable.h"
#include "IDSetTrelvoBundle.h"
#include "IDTrelvoConfig.h"
#include "IDZephrinHandlers.h"
#include "IDZephrinManager.h"
#include "QvxMacUtils.h"
#include "ScreenRefreshMonitor.h"
#include "ZephrinInterface.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>

namespace qvx {

namespace {

constexpr UInt32 kDeviceLightControl = '3dsl';
constexpr SInt32 kLightsOff = 0x10000;
constexpr UInt32 kPageLayoutSignature = 'InDn';
constexpr UInt16 kPlugInClientKind = 2;
constexpr UInt32 kPlugInEventMask = 0x0F03;

// The manager is built in static storage, before its instance could be asked for.
void* Manager() { return &IDZephrinManager::_instance; }

OSStatus InstallOn(EventHandlerProcPtr handler, const EventTypeSpec* types, ItemCount count, EventHandlerRef* ref)
{
    // A non-null ref means installed, so a repeated install leaves the first handler in place.
    if (*ref)
        return eventHandlerAlreadyInstalledErr;
    return InstallApplicationEventHandler(NewEventHandlerUPP(handler), count, types, Manager(), ref);
}

void Remove(EventHandlerRef& ref)
{
    if (ref)
        RemoveEventHandler(ref);
    // Cleared even when already null, so the next install can succeed.
    ref = nullptr;
}

}

IDZephrinMgrHelperMac::IDZephrinMgrHelperMac()
{
    initZephrin(kPageLayoutSignature);
    CocoaSetup(kQvxCocoaStartup);
    InitCocoaObjects(gTools);
}

IDZephrinMgrHelperMac::~IDZephrinMgrHelperMac()
{
    TerminateTrelvoDevice();
    Remove(_zephrinHandlerRef);
    Remove(_endAdjHandlerRef);
    Remove(_contextHandlerRef);
    Remove(_feedbackViewHandlerRef);
    TrelvoControl(kDeviceLightControl, kLightsOff, nullptr);
}

std::int16_t IDZephrinMgrHelperMac::setTrelvoLEDs(int value)
{
    // The device call's result is narrowed to 16 bits.
    return std::int16_t(TrelvoControl(kDeviceLightControl, value, nullptr));
}

Trelvo::Hudlet* IDZephrinMgrHelperMac::createHudlet(double value, std::int32_t minimum, std::int32_t maximum)
{
    // Placed at (-1,-1) with an empty title; the value is truncated toward zero, so 3.7 shows as 3
    // and -3.7 as -3. release hands ownership to the caller.
    return std::make_unique<Trelvo::HudletMac>(Point { -1, -1 }, CFSTR(""), SInt32(std::trunc(value)), minimum, maximum)
        .release();
}

// Makes the plug-in's bundle the current one before a window is made.
void IDZephrinMgrHelperMac::prepareHudletCreation() { trl::IDSetTrelvoBundle(); }

OSStatus IDZephrinMgrHelperMac::initZephrin(std::uint32_t signature)
{
    // Called only so that the refresh monitor's single instance exists from here on.
    ScreenRefreshMonitor::instance();
    // The install statuses are ignored; only the device link's result is returned.
    installZephrinHandler();
    installContextSwitchHandler();
    installFeedbackViewHandler();
    const bool linked = InitTrelvoDevice(signature, true, kPlugInClientKind, kPlugInEventMask);
    std::fprintf(stderr, "%s: [%d] InitTrelvoDevice return code: %d (1 is OK)\n", "Trelvo", __LINE__, int(linked));
    TrelvoControl(kDeviceLightControl, kLightsOff, nullptr);
    // The bool becomes 1 on success and 0 on failure, not a Carbon error code.
    return linked;
}

OSStatus IDZephrinMgrHelperMac::installZephrinHandler()
{
    // Button-up events are received too, but ZephrinHandler ignores them through its default case.
    static const EventTypeSpec types[] = { { kEventClassZephrin, kEventZephrinButtonDown },
        { kEventClassZephrin, kEventZephrinButtonUp }, { kEventClassZephrin, kEventZephrinScroll },
        { kEventClassZephrin, kEventZephrinPan }, { kEventClassZephrin, kEventZephrinZoom },
        { kEventClassZephrin, kEventZephrinProximity } };
    return InstallOn(ZephrinHandler, types, std::size(types), &_zephrinHandlerRef);
}

OSStatus IDZephrinMgrHelperMac::installContextSwitchHandler()
{
    static const EventTypeSpec types[] = { { kEventClassApplication, kEventAppActivated },
        { kEventClassApplication, kEventAppDeactivated } };
    return InstallOn(ContextSwitchHandler, types, std::size(types), &_contextHandlerRef);
}

OSStatus IDZephrinMgrHelperMac::installFeedbackViewHandler()
{
    static const EventTypeSpec types[] = { { kEventClassCommand, kEventCommandProcess } };
    return InstallOn(FeedbackViewHandler, types, std::size(types), &_feedbackViewHandlerRef);
}

OSStatus IDZephrinMgrHelperMac::installEndAdjustmentHandler()
{
    // Window deactivation, mouse-down, key events and menu opening each end a running adjustment
    // through EndZephrinAdjHandler.
    static const EventTypeSpec types[] = { { kEventClassWindow, kEventWindowDeactivated },
        { kEventClassMouse, kEventMouseDown }, { kEventClassKeyboard, kEventRawKeyDown },
        { kEventClassKeyboard, kEventRawKeyModifiersChanged }, { kEventClassKeyboard, kEventHotKeyPressed },
        { kEventClassMenu, kEventMenuOpening } };
    return InstallOn(EndZephrinAdjHandler, types, std::size(types), &_endAdjHandlerRef);
}

// Clearing the ref lets the next adjustment install the handler again.
void IDZephrinMgrHelperMac::removeEndAdjustmentHandler() { Remove(_endAdjHandlerRef); }

std::unique_ptr<IDZephrinMgrHelper> MakeZephrinMgrHelper() { return std::make_unique<IDZephrinMgrHelperMac>(); }

}

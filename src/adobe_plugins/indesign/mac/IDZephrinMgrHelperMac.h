#pragma once
// The adjustment manager's helper in the host: the device link, the plug-in's Carbon handlers, the
// device's lights and the plug-in's Hudlet window.

#include "IDZephrinMgrHelper.h"

#include <standin/events.h>

namespace qvx {

class IDZephrinMgrHelperMac : public IDZephrinMgrHelper {
public:
    // Starts the device link for the page-layout application and sets up the Cocoa objects.
    IDZephrinMgrHelperMac();
    // Ends the device link, removes the handlers and switches the lights off.
    ~IDZephrinMgrHelperMac() override;
    IDZephrinMgrHelperMac(const IDZephrinMgrHelperMac&) = delete;
    IDZephrinMgrHelperMac& operator=(const IDZephrinMgrHelperMac&) = delete;

    std::int16_t setTrelvoLEDs(int value) override;
    Trelvo::Hudlet* createHudlet(double value, std::int32_t minimum, std::int32_t maximum) override;
    void prepareHudletCreation() override;
    OSStatus initZephrin(std::uint32_t signature) override;
    OSStatus installZephrinHandler() override;
    OSStatus installContextSwitchHandler() override;
    OSStatus installFeedbackViewHandler() override;
    OSStatus installEndAdjustmentHandler() override;
    void removeEndAdjustmentHandler() override;

    EventHandlerRef _zephrinHandlerRef = nullptr;
    EventHandlerRef _endAdjHandlerRef = nullptr;
    EventHandlerRef _contextHandlerRef = nullptr;
    EventHandlerRef _feedbackViewHandlerRef = nullptr;
};

}

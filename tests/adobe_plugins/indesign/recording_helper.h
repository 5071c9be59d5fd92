#pragma once
// The adjustment manager's helper in tests: records the lights and the end-adjustment handler,
// and makes the plug-in copy's value window from the plug-in's bundle as the build lays it out.

#include "IDZephrinMgrHelper.h"

#include <string>
#include <vector>

class RecordingHelper : public qvx::IDZephrinMgrHelper {
public:
    std::int16_t setTrelvoLEDs(int value) override;
    Trelvo::Hudlet* createHudlet(double value, std::int32_t minimum, std::int32_t maximum) override;
    void prepareHudletCreation() override;
    OSStatus initZephrin(std::uint32_t) override { return noErr; }
    OSStatus installZephrinHandler() override { return noErr; }
    OSStatus installContextSwitchHandler() override { return noErr; }
    OSStatus installFeedbackViewHandler() override { return noErr; }
    OSStatus installEndAdjustmentHandler() override;
    void removeEndAdjustmentHandler() override;

    std::vector<int> lights;
    int endHandlerInstalls = 0;
    int endHandlerRemovals = 0;

    // The one the manager made at load.
    static RecordingHelper& Made();
    void Clear();
};

// The titles of the attribute menu of the manager's window; empty without a window or menu.
std::vector<std::string> AttributeMenuTitles(const Trelvo::Hudlet* window);

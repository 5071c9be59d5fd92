#pragma once
// What the adjustment manager needs of the platform: the device's lights, the plug-in's Hudlet
// window, the device link and the Carbon handlers.

#include "standin/core.h"

#include <cstdint>
#include <memory>

namespace Trelvo {
class Hudlet;
}

namespace qvx {

class IDZephrinMgrHelper {
public:
    virtual ~IDZephrinMgrHelper() = default;
    // The status of the device request.
    virtual std::int16_t setTrelvoLEDs(int value) = 0;
    // A new value window owned by the caller.
    virtual Trelvo::Hudlet* createHudlet(double value, std::int32_t minimum, std::int32_t maximum) = 0;
    virtual void prepareHudletCreation() = 0;
    virtual OSStatus initZephrin(std::uint32_t signature) = 0;
    virtual OSStatus installZephrinHandler() = 0;
    virtual OSStatus installContextSwitchHandler() = 0;
    virtual OSStatus installFeedbackViewHandler() = 0;
    // -9866 when already installed.
    virtual OSStatus installEndAdjustmentHandler() = 0;
    virtual void removeEndAdjustmentHandler() = 0;
};

// The helper the adjustment manager makes when the plug-in is loaded: the Mac helper in the
// plug-in, a recording one in tests.
std::unique_ptr<IDZephrinMgrHelper> MakeZephrinMgrHelper();

}

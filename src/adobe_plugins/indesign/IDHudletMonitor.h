#pragma once
// The Hudlet window's monitor: the window's slider, arrows and attribute menu reach the
// adjustment manager through it.

#include "orbimenu/Hudlet.h"

namespace Trelvo {

class IDHudletMonitor : public HudletMonitor {
public:
    using DynamicAttribute = CommandSet::c_CommandType::c_DynamicAttribute;
    using HudletMonitor::ChangeAttribute;

    void HudletClosed() override;
    void NewValueStreamFinished() override;
    bool NewValue(SInt32 value) const override;
    bool BeginNewValueStream(NewValueStreamSource source) override;
    bool ChangeAttribute(Hudlet* window, const DynamicAttribute& attribute) const override;

    bool _isStreamOn = false;
    // The manager itself is setting the window's value.
    bool _isJustUpdatingUI = false;
};

}

#pragma once
// What the Levercast window reports to the value adjustment: a new value, another option chosen
// from its pop-up, the window closed.

#include "orbimenu/Hudlet.h"

namespace trl {

class FBMonitorImpl : public Trelvo::HudletMonitor {
public:
    using DynamicAttribute = CommandSet::c_CommandType::c_DynamicAttribute;
    using HudletMonitor::ChangeAttribute;

    void HudletClosed() override;
    bool NewValue(SInt32 value) const override;
    bool ChangeAttribute(Trelvo::Hudlet* window, const DynamicAttribute& attribute) const override;
};

}

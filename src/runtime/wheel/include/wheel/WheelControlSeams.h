#pragma once
// Run-time tracking of a press on a slot and the tweak-tool warning belong to later work; until
// then the control hands them to what the program (or a test) installs here. Without anything
// installed a press is not tracked and no warning shows.

#include "IconUtils.h"

#include <functional>

class orbimenuWheelMac;

namespace wheel_seams {

using RuntimeTracking = std::function<void(orbimenuWheelMac& wheel, short layer, short levelIndex)>;
using TweakWarning = std::function<void(orbimenuWheelMac& wheel, ImageToken* picture, CGPoint point)>;

void SetRuntimeTracking(RuntimeTracking tracking);
void SetTweakWarning(TweakWarning warning);
void RunRuntimeTracking(orbimenuWheelMac& wheel, short layer, short levelIndex);
void RunTweakWarning(orbimenuWheelMac& wheel, ImageToken* picture, CGPoint point);

}

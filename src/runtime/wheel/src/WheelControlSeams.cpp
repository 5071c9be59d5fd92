/*
 * Keeps one replaceable tracking hook and one warning hook in function-local statics. The setters
 * replace them, and the runners call them only when set, so an unset hook makes the call a no-op.
 */
#include "wheel/WheelControlSeams.h"

namespace wheel_seams {

namespace {

// Main thread only, like the control.
RuntimeTracking& Tracking()
{
    static RuntimeTracking tracking;
    return tracking;
}

TweakWarning& Warning()
{
    static TweakWarning warning;
    return warning;
}

}

void SetRuntimeTracking(RuntimeTracking tracking) { Tracking() = std::move(tracking); }
void SetTweakWarning(TweakWarning warning) { Warning() = std::move(warning); }

void RunRuntimeTracking(orbimenuWheelMac& wheel, short layer, short levelIndex)
{
    if (Tracking())
        Tracking()(wheel, layer, levelIndex);
}

void RunTweakWarning(orbimenuWheelMac& wheel, ImageToken* picture, CGPoint point)
{
    if (Warning())
        Warning()(wheel, picture, point);
}

}

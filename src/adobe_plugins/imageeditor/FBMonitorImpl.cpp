/*
 * Turns the value window's reports into changes of the active option through vc. A new value
 * becomes a relative increment, an option picked from the pop-up becomes the active index with a
 * deferred read, and closing writes back any change. Value and option changes are refused while
 * the host reports itself busy.
 */
#include "FBMonitorImpl.h"

#include "PSUIBoss.h"
#include "Navigation.h"
#include "ValueAdjustment.h"

namespace trl {

namespace {
constexpr EventTimerInterval kWriteBackDelay = 1.0;
}

void FBMonitorImpl::HudletClosed()
{
    vc.SetInValueAdjustment(false);
    if (vc.AttributeValueWasChanged())
        vc.WriteAttributeValue();
    EndStaticValueAdjustment();
}

bool FBMonitorImpl::NewValue(SInt32 value) const
{
    if (value == vc.GetAttributeValue() || gRefreshing)
        return true;
    // Nothing reaches the host until a read of the option has given its real value.
    if (PSUIBoss::Instance().IsPhotoshopBusy() || gValueAdjState.readFailed)
        return false;
    // Only the difference is applied: with a stored 10 and a new 13, the value is incremented by
    // 3.
    vc.IncrementAttributeValue(value - vc.GetAttributeValue());
    if (vc.AttributeRequiresForcedUpdate()) {
        ++gValueAdjState.pendingWrites;
        // Each forced change schedules its own write-back one second later; pendingWrites counts
        // them.
        installTimer([](void*) { updatePSUIValue(); }, nullptr, kWriteBackDelay);
    }
    return true;
}

bool FBMonitorImpl::ChangeAttribute(Trelvo::Hudlet*, const DynamicAttribute& attribute) const
{
    if (PSUIBoss::Instance().IsPhotoshopBusy())
        return false;
    int index = -1;
    // Matched by address, so only an entry of gDynamicAttributes itself is found; an unknown
    // option is accepted without change.
    for (int i = 0; gDynamicAttributes && i < gNumDynamicAttributes; ++i)
        if (&gDynamicAttributes[i] == &attribute)
            index = i;
    if (index < 0)
        return true;
    // While gRefreshing is set, NewValue accepts values without applying them. showUI runs after
    // the delay that ReadAttributeValue returns.
    gRefreshing = true;
    vc.SetActiveAttributeIndex(index);
    installTimer([](void*) { showUI(); }, nullptr, vc.ReadAttributeValue());
    return true;
}

}

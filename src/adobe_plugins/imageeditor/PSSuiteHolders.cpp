/*
 * Acquires each action suite through the current basic suite on first request and keeps it until
 * ReleaseHeldSuites. A failed acquisition leaves the slot empty, so the next request tries again.
 */
#include "PSSuiteHolders.h"

SPBasicSuite* sSPBasic = nullptr;
SPPluginRef gPlugInRef = nullptr;

namespace trl {

namespace {

struct HeldSuite {
    const char* name;
    std::int32_t version;
    const void* suite = nullptr;
    SPBasicSuite* from = nullptr; // released through the basic suite it came from
};

HeldSuite gControl {kPSActionControlSuite, kPSActionControlSuiteVersion};
HeldSuite gDescriptor {kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion};
HeldSuite gReference {kPSActionReferenceSuite, kPSActionReferenceSuiteVersion};

const void* Hold(HeldSuite& held)
{
    // Only an empty slot acquires, so each suite is acquired at most once per hold.
    if (!held.suite && sSPBasic && sSPBasic->AcquireSuite(held.name, held.version, &held.suite) == kSPNoError)
        held.from = sSPBasic;
    return held.suite;
}

void Release(HeldSuite& held)
{
    // Release goes through the recorded basic suite, since sSPBasic may have been replaced by a
    // later entry-point call.
    if (held.suite)
        held.from->ReleaseSuite(held.name, held.version);
    held.suite = nullptr;
    held.from = nullptr;
}

}

const PSActionControlSuite* ActionControlSuite() { return static_cast<const PSActionControlSuite*>(Hold(gControl)); }

const PSActionDescriptorSuite* ActionDescriptorSuite()
{
    return static_cast<const PSActionDescriptorSuite*>(Hold(gDescriptor));
}

const PSActionReferenceSuite* ActionReferenceSuite()
{
    return static_cast<const PSActionReferenceSuite*>(Hold(gReference));
}

void ReleaseHeldSuites()
{
    Release(gControl);
    Release(gDescriptor);
    Release(gReference);
}

}

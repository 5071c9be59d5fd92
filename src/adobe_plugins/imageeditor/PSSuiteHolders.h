#pragma once
// The host's suites as the image-editor plug-in holds them: the basic suite and plug-in reference
// from the last entry-point call, and the action suites acquired through the basic suite on first
// use (from the entry point, a timer or the command server) and held until the end of the next
// entry-point call.

#include "standin/suitehost/suites.h"

extern SPBasicSuite* sSPBasic;
extern SPPluginRef gPlugInRef;

namespace trl {

// Null when the host cannot give the suite (or no basic suite is known yet).
const PSActionControlSuite* ActionControlSuite();
const PSActionDescriptorSuite* ActionDescriptorSuite();
const PSActionReferenceSuite* ActionReferenceSuite();
// Releases every held suite; the end of each entry-point call.
void ReleaseHeldSuites();

}

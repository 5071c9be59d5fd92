// The wheel's process-wide objects, in the order they must be made: the current wheel, the
// control's help-tag callback, then the manager, which is made when the library is loaded.
#include "wheel/orbimenuMgr.h"
#include "wheel/orbimenuWheelMac.h"

std::unique_ptr<orbimenuWheel> orbimenuWheel::sCurrentWheel;
HMControlContentUPP orbimenuWheelMac::sHelpTagCallback = NewHMControlContentUPP(orbimenuWheelMac::HelpTagCallback);
orbimenuMgr orbimenuWheelMgr;

// The wheel's process-wide objects, in the order they must be made: the current wheel and the
// About box, the control's help-tag callback, then the manager, which is made when the library is
// loaded (and so destroyed before the objects it empties).
#include "wheel/orbimenuMgr.h"
#include "wheel/orbimenuWheelMac.h"

std::unique_ptr<orbimenuWheel> orbimenuWheel::sCurrentWheel;
std::unique_ptr<Trelvo::Hudlet> orbimenuMgr::sAboutBox;
HMControlContentUPP orbimenuWheelMac::sHelpTagCallback = NewHMControlContentUPP(orbimenuWheelMac::HelpTagCallback);
orbimenuMgr orbimenuWheelMgr;

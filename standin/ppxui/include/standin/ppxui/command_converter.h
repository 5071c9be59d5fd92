#pragma once
// Turns the standard HI command events a target receives (buttons, menus, sheet alerts) into the
// framework's per-command events ('Pcmd' / command ID) sent to the same target, with the command
// (and its source) as direct object.

#include "standin/ppxui/event_doers.h"

namespace PPx {

class CommandConverter : private CommandProcessDoer {
public:
    // Throws OSError "InstallEventHandler failed".
    void Install(EventTargetRef target);
    using CommandProcessDoer::Remove;

protected:
    OSStatus DoCommandProcess(SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers) override;

private:
    EventTargetRef mTarget = nullptr;
};

}

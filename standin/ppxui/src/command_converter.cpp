/*
 * Re-sends each processed HICommand as a framework command event whose kind is the command ID, to
 * the target the converter was installed on.
 */
#include "standin/ppxui/command_converter.h"

namespace PPx {

void CommandConverter::Install(EventTargetRef target)
{
    CommandProcessDoer::Install(target);
    mTarget = target;
}

OSStatus CommandConverter::DoCommandProcess(SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32)
{
    HICommandExtended command {};
    // Without the extended parameter, only the ID from the already-read command is kept and the
    // other fields stay zero.
    if (!ioEvent.TryGetParameter(kEventParamDirectObject, typeHICommand, command))
        command.commandID = ioCommand.commandID;
    SysCarbonEvent converted(kEventClassPPxCommand, command.commandID);
    converted.SetParameter(kEventParamDirectObject, typeHICommand, command);
    return converted.SendTo(mTarget);
}

}

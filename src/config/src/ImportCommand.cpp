// The pane's import command.

#include "config/Importer.h"
#include "config/orbimenuConfigPane.h"

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'open'>)
{
    Importer::AskForMenuSets(GetControlOwner(List(kMenuList)->GetControl()));
    return noErr;
}

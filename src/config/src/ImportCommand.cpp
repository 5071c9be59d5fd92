// The pane's import command.

#include "config/Importer.h"
#include "config/orbimenuConfigPane.h"

// Ends any cell edit first, stopping quietly if it cannot, saves the changes, then asks for menu
// sets to import.
OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'open'>)
{
    const WindowRef window = GetControlOwner(List(kMenuList)->GetControl());
    if (!EndCellEditing())
        return noErr;
    SaveChanges(false);
    Importer::AskForMenuSets(window);
    return noErr;
}

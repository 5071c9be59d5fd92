/*
 * Routes each request to open the wheel through the opener kept in the installed hook.
 */
#include "MenuWheelSeam.h"

#include "CoreTrace.h"
#include "InstalledHook.h"

namespace qvx {

namespace {

InstalledHook<MenuWheelOpener>& Installed()
{
    static InstalledHook<MenuWheelOpener> opener;
    return opener;
}

}

void SetMenuWheelOpener(MenuWheelOpener opener)
{
    Installed().set(std::move(opener));
}

void OpenMenuWheel(const char* menuPath)
{
    // A copy of the opener is taken, so the call runs outside the hook's lock.
    if (MenuWheelOpener open = Installed().get())
        open(menuPath);
    else
        CoreTrace(kTraceMessages, std::string("orbimenuWheel::OpenMenuWheel (not built yet): ") + menuPath);
}

}

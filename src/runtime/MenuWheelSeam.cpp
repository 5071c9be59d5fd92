#include "MenuWheelSeam.h"

#include "CoreTrace.h"

#include <mutex>

namespace qvx {

namespace {

struct Opener {
    std::mutex mutex;
    MenuWheelOpener open;
};

Opener& Installed()
{
    static Opener opener;
    return opener;
}

}

void SetMenuWheelOpener(MenuWheelOpener opener)
{
    auto& installed = Installed();
    std::lock_guard lock(installed.mutex);
    installed.open = std::move(opener);
}

void OpenMenuWheel(const char* menuPath)
{
    MenuWheelOpener open;
    {
        auto& installed = Installed();
        std::lock_guard lock(installed.mutex);
        open = installed.open;
    }
    if (open)
        open(menuPath);
    else
        CoreTrace(kTraceMessages, std::string("orbimenuWheel::OpenMenuWheel (not built yet): ") + menuPath);
}

}

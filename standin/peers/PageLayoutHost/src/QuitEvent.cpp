#include "QuitEvent.h"

#include "standin/ae.h"
#include "standin/ae/receive.h"

namespace page_layout_host {

void InstallQuitEventHandler(std::function<void()> quit)
{
    standin::ae::InstallQuitHandler(std::move(quit));
}

}

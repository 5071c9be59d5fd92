#include "QuitHandler.h"

#include "standin/ae/receive.h"

namespace pref_pane_host {

void InstallQuitHandler(std::function<void()> quit) { standin::ae::InstallQuitHandler(std::move(quit)); }

}

#pragma once
// Opening the wheel for a menu path, until the wheel's opener is built: an opener the program (or
// a test) installs. The default traces the request at level 60 and opens nothing.

#include <functional>

namespace qvx {

using MenuWheelOpener = std::function<void(const char* menuPath)>;

void SetMenuWheelOpener(MenuWheelOpener opener);
// Called on the event server's connection threads.
void OpenMenuWheel(const char* menuPath);

}

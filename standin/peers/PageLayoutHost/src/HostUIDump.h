#pragma once
// The host interface's part of the state dump: actions performed, accessibility presses, alerts,
// dialogs and script requests.

#include <string>

namespace page_layout_host {

std::string DumpHostUI();

}

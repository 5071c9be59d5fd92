#pragma once
// The 'PLst' dump, in a stable order (the README shows it).

#include <string>

namespace page_layout_host {

std::string DumpState();

}

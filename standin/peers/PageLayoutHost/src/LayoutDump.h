#pragma once
// The layout part of the state dump: per document its selections, spreads, items and stories;
// then the commands processed.

#include "standin/pagelayout/ids.h"

#include <string>

namespace page_layout_host {

std::string DumpLayout(int32 doc);
std::string DumpCommands();

}

#pragma once
// A plug-in's implementations for the host's selections and documents, and its responder services.

#include "Declarations.h"

#include "standin/pagelayout/plugin.h"

#include <map>

namespace page_layout_host {

// `table`: the plug-in's implementations by ID; every ID the declarations name is in it.
void InstallTargetAddIns(const Declarations& declarations, const std::map<uint32_t, ImplementationEntry>& table);

}

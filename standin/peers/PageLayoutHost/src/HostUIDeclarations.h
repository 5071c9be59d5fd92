#pragma once
// What a plug-in declares for the host's interface: its actions at their menu places, its dialogs,
// script events and properties, its file in the plug-in list and its strings.

#include "Declarations.h"

#include "standin/pagelayout.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace page_layout_host {

using ImplementationTable = std::map<uint32_t, ImplementationEntry>;

// Why the declarations cannot be used (a boss or implementation they name is missing), or nullopt.
std::optional<std::string> CheckHostUIDeclarations(const Declarations& declarations, const ImplementationTable& table);
// `bosses`: the plug-in's bosses by class.
void ApplyHostUIDeclarations(const Declarations& declarations, const ImplementationTable& table,
    const std::map<uint32_t, standin::pagelayout::Boss*>& bosses, const std::filesystem::path& bundle);

}

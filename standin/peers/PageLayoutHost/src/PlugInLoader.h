#pragma once
// Loads plug-in bundles into the host: the library (RTLD_NOW, never closed), its entry, its
// implementation table and its declarations; then runs and stops its start-up services.
//
// A bundle is a folder "<Name>.framework" holding the library "<Name>" and
// "Resources/Declarations.xml".

#include "Declarations.h"

#include <filesystem>
#include <string>
#include <vector>

namespace page_layout_host {

// Every bundle below `folder`, in name order.
std::vector<std::filesystem::path> FindBundles(const std::filesystem::path& folder);

// False, with a line on standard error, when the bundle is refused; nothing of it is used then.
bool LoadPlugIn(const std::filesystem::path& bundle);

void StartServices();
// Shutdown of every start-up service, then the plug-ins' bosses and add-ins released.
void StopServices();

// Interface IDs the plug-ins added to the application boss, in order.
std::vector<uint32_t> ApplicationAddIns();
std::vector<DeclaredItem> DeclaredItems();

}

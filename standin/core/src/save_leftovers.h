#pragma once
// Where interrupted saves left their temporaries: each folder is listed once per process, the first
// time a save writes there, and every leftover found is handed to the first save of its own file.

#include <filesystem>
#include <string>
#include <vector>

namespace standin::detail {

// "~<target>.<digits>.tmp": the target of a name of that pattern, or empty.
std::string TargetOfTemporary(const std::string& name);

// The leftover temporaries of `target_name` in `folder` not handed out before (names only).
std::vector<std::string> TakeSaveLeftovers(const std::filesystem::path& folder, const std::string& target_name);

}

#pragma once
// Reading a "~skin" file into a skin, and the rules a description must meet to become one.

#include "generated/MenuSkin.h"
#include "menus/retained.h"
#include "wheel/SkinData.h"

#include <memory>
#include <string>

namespace wheel_detail {

// The description, or null when the file cannot be opened or its document cannot be read; then
// `problem` says why.
std::unique_ptr<MenuSkin::c_MenuSkin> ReadSkinFile(const std::string& path, std::string& problem);
// Why the description cannot be shown by the wheel, or null when it can: the wheel keeps one
// menu per ring indexed by level number, and numbers layers and rings in 16 bits.
const char* SkinRefusal(const MenuSkin::c_MenuSkin& description);
// A new skin with its images loaded from the folder; a picture refused before decoding sets
// `refusal` (the first one) to a text naming it.
trl::auto_retained<SkinData> BuildSkin(const MenuSkin::c_MenuSkin& description, const PPx::FSObject& folder,
    std::string* refusal = nullptr);
// The cache key of a skin folder: its full path with symbolic links resolved.
std::string SkinCacheKey(const PPx::FSObject& folder);

}

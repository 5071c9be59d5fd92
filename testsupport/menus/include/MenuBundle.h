#pragma once
// A bundle folder made the current bundle, with its resource folder for "menus", "skins" and
// "~settings".

#include "QvxMacUtils.h"
#include "standin/ppx.h"

#include <filesystem>
#include <string>

namespace menus_test {

inline std::filesystem::path MakeCurrentBundle(const std::filesystem::path& bundle, bool withMenus = true)
{
    const std::filesystem::path resources = bundle / "Contents" / "Resources";
    std::filesystem::create_directories(resources);
    if (withMenus)
        std::filesystem::create_directories(resources / "menus");
    qvx::SetBundle(PPx::CFString(bundle.string()).UseRef());
    return resources;
}

}

/*
 * Loads the wheel's skin from the given folder's skin file, or else from the default skin. Built
 * skins are cached for the life of the process by folder key, so loading the same folder again
 * reuses its skin. After each successful load, SizeLists reshapes the menus, selections and items
 * to the skin's rings and hot spots.
 */
#include "wheel/orbimenuWheel.h"

#include "SkinBuilding.h"
#include "CoreTrace.h"
#include "menus/seams/FileObjects.h"
#include "orbimenuEnv.h"

#include <map>
#include <string>

namespace {

// Loaded skins by folder, for the life of the process.
std::map<std::string, trl::auto_retained<SkinData>>& sSkins()
{
    // Entries are never removed, so each skin lives until the process ends.
    static std::map<std::string, trl::auto_retained<SkinData>> skins;
    return skins;
}

// The folder's "~skin" file; invalid when the folder has none.
PPx::FSObject SkinFileIn(const PPx::FSObject& folder)
{
    if (!folder.IsValid() || !folder.Exists())
        return {};
    PPx::FSObject file = orbimenu::Child(folder, PPx::CFString(kSkinFile));
    return orbimenu::IsPlainFile(file) ? file : PPx::FSObject();
}

}

bool orbimenuWheel::LoadSkin(PPx::FSObject& folder)
{
    RequestRedraw();
    const PPx::FSObject given = SkinFileIn(folder);
    // A refused skin still counts as success when the wheel keeps a skin from before.
    if (given.IsValid() && (LoadSkinFrom(given) || HasSkin()))
        return true;
    const PPx::FSObject fallback = SkinFileIn(orbimenu::SkinsFolder(PPx::CFString(kDefaultSkin).Get()));
    if (fallback.IsValid())
        LoadSkinFrom(fallback);
    return HasSkin();
}

bool orbimenuWheel::LoadSkinFrom(const PPx::FSObject& skinFile)
{
    const PPx::FSObject folder = skinFile.GetParent();
    const std::string key = wheel_detail::SkinCacheKey(folder);
    auto& cache = sSkins();
    // A null cache entry is rebuilt rather than reused.
    if (const auto cached = cache.find(key); cached != cache.end() && cached->second) {
        mSkin = cached->second;
        SizeLists();
        return true;
    }
    std::string problem;
    const std::unique_ptr<MenuSkin::c_MenuSkin> description = wheel_detail::ReadSkinFile(skinFile.GetPOSIXPath(), problem);
    if (description) {
        const char* refusal = wheel_detail::SkinRefusal(*description);
        problem = refusal ? refusal : "";
    }
    trl::auto_retained<SkinData> skin;
    if (problem.empty())
        skin = wheel_detail::BuildSkin(*description, folder, &problem);
    // On refusal the wheel keeps its current skin and the cache is left unchanged.
    if (!problem.empty()) {
        qvx::CoreTrace(qvx::kTraceLifeCycle, "orbimenuWheel::LoadSkin: skin " + skinFile.GetPOSIXPath()
            + " refused: " + problem);
        return false;
    }
    cache[key] = skin;
    mSkin = skin;
    SizeLists();
    return true;
}

void orbimenuWheel::SizeLists()
{
    const SkinData& skin = *mSkin;
    mMenus.resize(skin.levels.size());
    // Existing menus stay where the new ring count allows; every selection starts empty.
    mSelection.assign(skin.levels.size(), kNone);
    mItems.resize(std::size_t(skin.hotSpotCount));
    short global = 0;
    std::size_t itemIndex = 0;
    for (std::size_t levelIndex = 0; levelIndex < skin.levels.size(); ++levelIndex) {
        const MenuLevel& ring = *skin.levels[levelIndex];
        // Hot spots are numbered by layer position across all rings: rings with layers [plain,
        // hot, hot] and [hot] give hot spots 1, 2 and 3.
        for (std::size_t position = 0; position < ring.layers.size(); ++position, ++global)
            if (ring.layers[position]->IsHotSpot())
                mItems[itemIndex++].hotSpot = global;
    }
}

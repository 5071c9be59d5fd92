/*
 * Walks a folder tree depth first and hands each item's catalog information, reference and, if
 * asked, its spec and name to a caller filter, stopping as soon as the filter returns true.
 * FSIterateContainer checks its arguments, puts the options into a Walk and starts Visit at level
 * 1. Visit recurses into subfolders while the level allows. Errors reach the caller only through
 * the OSErr reference.
 */
#include <standin/files/more_files.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Walk {
    ItemCount max_levels;
    FSCatalogInfoBitmap which;
    bool want_spec;
    bool want_name;
    IterateContainerFilterProcPtr filter;
    void* data;
};

// True when the filter asked to stop.
bool Visit(const Walk& walk, const std::string& folder, ItemCount level, OSErr& error)
{
    std::vector<fs::path> items;
    std::error_code listing;
    for (auto& entry : fs::directory_iterator(folder, listing))
        items.push_back(entry.path());
    // A listing failure sets ioErr and stops the whole walk, not just this folder.
    if (listing) {
        error = ioErr;
        return true;
    }
    // directory_iterator order is unspecified, so sorting by path gives the filter a repeatable,
    // name-ordered sequence.
    std::sort(items.begin(), items.end());
    for (auto& item : items) {
        FSRef ref;
        if (standin::files::MakeRef(item.string(), ref) != noErr)
            continue; // gone meanwhile
        FSCatalogInfo info{};
        FSSpec spec{};
        HFSUniStr255 name{};
        // The node flags are requested on top of the caller's bitmap.
        if (FSGetCatalogInfo(&ref, walk.which | kFSCatInfoNodeFlags, &info, walk.want_name ? &name : nullptr,
                walk.want_spec ? &spec : nullptr, nullptr)
            != noErr)
            continue;
        if (walk.filter(false, level, &info, &ref, walk.want_spec ? &spec : nullptr, walk.want_name ? &name : nullptr,
                walk.data))
            return true;
        std::error_code status;
        // symlink_status does not follow links, so a link to a folder is reported but not entered.
        bool is_folder = fs::is_directory(fs::symlink_status(item, status));
        // A max_levels of 0 means no limit. With 2, level-1 folders are entered and level-2
        // folders are not.
        if (is_folder && (walk.max_levels == 0 || level < walk.max_levels) && Visit(walk, item.string(), level + 1, error))
            return true;
    }
    return false;
}

}

OSErr FSIterateContainer(const FSRef* container, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo,
    Boolean wantFSSpec, Boolean wantName, IterateContainerFilterProcPtr iterateFilter, void* yourDataPtr)
{
    if (!container || !iterateFilter)
        return paramErr;
    std::string folder = standin::files::PathOf(*container);
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return dirNFErr;
    Walk walk{maxLevels, whichInfo, wantFSSpec != 0, wantName != 0, iterateFilter, yourDataPtr};
    OSErr result = noErr;
    Visit(walk, folder, 1, result);
    return result;
}

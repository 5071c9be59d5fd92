/*
 * Turns a skin document into SkinData. ReadSkinFile parses the file under a byte cap, and
 * SkinRefusal checks the ring and layer counts and the level numbering. BuildSkin charges every
 * named picture against one shared budget before decoding any of them. It then loads the root
 * pictures and each valid ring's layers, counts hot spots and grows the skin to its largest ring.
 * Picture problems go to an optional refusal string that keeps only the first message.
 * SkinCacheKey gives the resolved folder path used to key a skin.
 */
#include "SkinBuilding.h"

#include "wheel/SkinLoading.h"

#include "QvxUtils.h"

#include <standin/core/read_file.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace wheel_detail {

namespace {

// Rings and layers are numbered in shorts, so neither count may pass 32767.
constexpr std::size_t kMostNumbered = SHRT_MAX;

// Absent elements load nothing.
template <class Element>
void LoadIfGiven(bool given, const PPx::FSObject& folder, CGSize& extent, ImageInfo& placement, const Element& element,
    std::string* refusal, PictureBudget& budget)
{
    if (given)
        LoadLayerImage(folder, extent, placement, element, refusal, &budget);
}

// A hot-spot record becomes a Hotspot with bounds, any other a plain Layer. All four pictures load
// against the same ring extent and budget.
std::unique_ptr<Layer> BuildLayer(const MenuSkin::c_LayerType& record, const PPx::FSObject& folder, CGSize& extent,
    std::string* refusal, PictureBudget& budget)
{
    std::unique_ptr<Layer> layer;
    Hotspot* hotSpot = nullptr;
    if (record.get_IsHotSpot()) {
        auto made = std::make_unique<Hotspot>();
        hotSpot = made.get();
        layer = std::move(made);
    } else {
        layer = std::make_unique<Layer>();
    }
    LoadIfGiven(record.isset_Image(), folder, extent, layer->images[Layer::kPicture], record.get_Image(), refusal, budget);
    LoadIfGiven(record.isset_MaskImage(), folder, extent, layer->images[Layer::kMask], record.get_MaskImage(), refusal, budget);
    LoadIfGiven(record.isset_RolloverImage(), folder, extent, layer->images[Layer::kRollover], record.get_RolloverImage(), refusal, budget);
    LoadIfGiven(record.isset_SelectedImage(), folder, extent, layer->images[Layer::kSelected], record.get_SelectedImage(), refusal, budget);
    if (hotSpot) {
        // Bounds are given relative to the picture's rect, so the picture is loaded first. base is
        // that rect as it stands after loading.
        const CGRect& base = layer->images[Layer::kPicture].rect;
        if (record.isset_IconBounds())
            GetLayerBounds(hotSpot->iconBounds, base, record.get_IconBounds());
        // Without its own text bounds, text shares the icon bounds, which keep their default when
        // icon bounds are absent too.
        if (record.isset_TextBounds())
            GetLayerBounds(hotSpot->textBounds, base, record.get_TextBounds());
        else
            hotSpot->textBounds = hotSpot->iconBounds;
        if (record.isset_AdornmentBounds())
            GetLayerBounds(hotSpot->adornmentBounds, base, record.get_AdornmentBounds());
        if (record.isset_FeedbackBounds())
            GetLayerBounds(hotSpot->feedbackBounds, base, record.get_FeedbackBounds());
    }
    return layer;
}

// Null for an element the header does not give.
std::unique_ptr<ImageToken> LoadRootImage(bool given, const PPx::FSObject& folder, const std::wstring& name,
    std::string* refusal, PictureBudget& budget)
{
    return given ? LoadImageFile(folder, name, refusal, &budget) : nullptr;
}

// Charges every picture the skin names from its header before any is decoded: a skin whose
// pictures together are over the budget is refused without decoding one of them.
bool ChargeSkinPictures(const MenuSkin::c_MenuSkin& description, const PPx::FSObject& folder, PictureBudget& budget,
    std::string* refusal)
{
    std::vector<std::wstring> names;
    if (description.isset_Feedback())
        names.push_back(description.get_Feedback());
    if (description.isset_SelectedSubmenuAdornment())
        names.push_back(description.get_SelectedSubmenuAdornment());
    if (description.isset_UnselectedSubmenuAdornment())
        names.push_back(description.get_UnselectedSubmenuAdornment());
    for (std::size_t i = 0; i < description.size_MenuLevel(); ++i) {
        const MenuSkin::c_MenuSkin::c_MenuLevel& ring = description.get_MenuLevel(i);
        // Rings and layers failing their occurrence check are skipped, just as BuildSkin skips
        // them, so the charge covers the pictures that get loaded.
        for (std::size_t j = 0; ring.is_occurs_ok() && j < ring.size_Layer(); ++j) {
            const MenuSkin::c_LayerType& layer = ring.get_Layer(j);
            if (!layer.is_occurs_ok())
                continue;
            if (layer.isset_Image())
                names.push_back(ElementText(layer.get_Image()));
            if (layer.isset_MaskImage())
                names.push_back(ElementText(layer.get_MaskImage()));
            if (layer.isset_RolloverImage())
                names.push_back(ElementText(layer.get_RolloverImage()));
            if (layer.isset_SelectedImage())
                names.push_back(ElementText(layer.get_SelectedImage()));
        }
    }
    for (const auto& name : names) {
        const PPx::CFString text = qvx::CFFromWide(name);
        std::string reason;
        // The first refused picture stops charging. An earlier message in refusal is kept rather
        // than replaced.
        if (!ChargePictureFile(folder, text, budget, &reason)) {
            if (refusal && refusal->empty())
                *refusal = "its picture " + text.GetUTF8() + " is refused: " + reason;
            return false;
        }
    }
    return true;
}

}

std::unique_ptr<MenuSkin::c_MenuSkin> ReadSkinFile(const std::string& path, std::string& problem)
{
    // Preset so that every failure path, including a thrown exception, carries a reason. The
    // reader's own refusal replaces it.
    problem = "it cannot be read";
    try {
        auto description = std::make_unique<MenuSkin::c_MenuSkin>();
        lmx::c_xml_reader_file reader(path, standin::kMostSkinBytes);
        if (!reader.refusal().empty())
            problem = reader.refusal();
        if (!reader.is_open() || description->unmarshal(reader) != lmx::ELMX_OK)
            return nullptr;
        return description;
    } catch (...) {
        return nullptr;
    }
}

const char* SkinRefusal(const MenuSkin::c_MenuSkin& description)
{
    // Only rings that pass their occurrence check are counted, as BuildSkin builds only those.
    std::vector<const MenuSkin::c_MenuSkin::c_MenuLevel*> rings;
    for (std::size_t i = 0; i < description.size_MenuLevel(); ++i)
        if (description.get_MenuLevel(i).is_occurs_ok())
            rings.push_back(&description.get_MenuLevel(i));
    if (rings.empty())
        return "it has no rings";
    if (rings.size() > kMostNumbered)
        return "it has too many rings";
    // Levels must be exactly 0 to n-1 with none repeated, and a ring with no Level counts as 0.
    // E.g. two rings numbered 0 and 2 fail because 2 ≥ 2, and two unnumbered rings fail as
    // duplicate 0s.
    std::vector<bool> seen(rings.size(), false);
    std::size_t layers = 0;
    for (const auto* ring : rings) {
        const long long level = ring->isset_Level() ? ring->get_Level() : 0;
        if (level < 0 || std::size_t(level) >= rings.size() || seen[std::size_t(level)])
            return "its level numbers are not 0 to the number of rings - 1";
        seen[std::size_t(level)] = true;
        for (std::size_t i = 0; i < ring->size_Layer(); ++i)
            if (ring->get_Layer(i).is_occurs_ok())
                ++layers;
    }
    // Layers are totalled across all rings, because layer numbers run through every ring in turn.
    if (layers > kMostNumbered)
        return "it has too many layers";
    return nullptr;
}

trl::auto_retained<SkinData> BuildSkin(const MenuSkin::c_MenuSkin& description, const PPx::FSObject& folder,
    std::string* refusal)
{
    trl::auto_retained<SkinData> skin(new SkinData);
    skin->folder = folder;
    // The pictures of a skin are bounded together, not one by one only: many large ones refuse it.
    PictureBudget budget(kMostSkinPictureBytes);
    // A refused skin is still returned, with no rings or pictures. Without a refusal string, only
    // its empty levels show the refusal.
    if (!ChargeSkinPictures(description, folder, budget, refusal))
        return skin;
    skin->levels.reserve(description.size_MenuLevel());
    if (description.isset_Width())
        skin->size.width = description.get_Width();
    if (description.isset_Height())
        skin->size.height = description.get_Height();
    skin->feedbackImage = LoadRootImage(description.isset_Feedback(), folder, description.get_Feedback(), refusal, budget);
    skin->selectedSubmenuAdornment = LoadRootImage(description.isset_SelectedSubmenuAdornment(), folder,
        description.get_SelectedSubmenuAdornment(), refusal, budget);
    skin->unselectedSubmenuAdornment = LoadRootImage(description.isset_UnselectedSubmenuAdornment(), folder,
        description.get_UnselectedSubmenuAdornment(), refusal, budget);
    for (std::size_t i = 0; i < description.size_MenuLevel(); ++i) {
        const MenuSkin::c_MenuSkin::c_MenuLevel& record = description.get_MenuLevel(i);
        if (!record.is_occurs_ok())
            continue;
        MenuLevel* ring = skin->levels.push_back(std::make_unique<MenuLevel>());
        if (record.isset_Level())
            ring->level = record.get_Level();
        ring->layers.reserve(record.size_Layer());
        if (record.isset_Width())
            ring->size.width = record.get_Width();
        if (record.isset_Height())
            ring->size.height = record.get_Height();
        for (std::size_t j = 0; j < record.size_Layer(); ++j) {
            const MenuSkin::c_LayerType& layerRecord = record.get_Layer(j);
            if (!layerRecord.is_occurs_ok())
                continue;
            Layer* layer = ring->layers.push_back(BuildLayer(layerRecord, folder, ring->size, refusal, budget));
            if (layer->IsHotSpot())
                ++skin->hotSpotCount;
        }
        // The skin grows to cover every ring: e.g. header width 200 with rings 180 and 240 wide
        // gives 240.
        skin->size.width = std::max(skin->size.width, ring->size.width);
        skin->size.height = std::max(skin->size.height, ring->size.height);
    }
    return skin;
}

std::string SkinCacheKey(const PPx::FSObject& folder)
{
    const std::string path = folder.GetPOSIXPath();
    // A folder realpath cannot resolve, such as a missing one, is keyed by its unresolved path;
    // the malloc'd result is freed after copying.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string key(resolved);
    std::free(resolved);
    return key;
}

}

// Converts the wide name and forwards it. A non-empty reason is copied into refusal only when
// refusal is still empty.
std::unique_ptr<ImageToken> LoadImageFile(const PPx::FSObject& folder, const std::wstring& name, std::string* refusal,
    PictureBudget* budget)
{
    const PPx::CFString text = qvx::CFFromWide(name);
    std::string reason;
    std::unique_ptr<ImageToken> image(LoadImageFile(folder, text, &reason, budget));
    if (refusal && !reason.empty() && refusal->empty())
        *refusal = "its picture " + text.GetUTF8() + " is refused: " + reason;
    return image;
}

/*
 * Keeps every tool attribute's favourite flag in the host's user defaults as a keyed archive of
 * Booleans, one per attribute in tool order, and shows the flags in a two-column table.
 * initWithTools registers an all-favourite default and loads the nib from the plug-in's bundle.
 * loadBindingsArray then copies the stored flags into each Attr and wraps each one in an
 * IDTrelvoAttr row. The check-box column writes back through IDTrelvoAttr::setFavorite, which
 * calls saveDefaults.
 */
#include "IDTrelvoConfig.h"
#include "IDPlugInBundle.h"

#include "QvxMacUtils.h"
#include "QvxUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

const CFStringRef kFavsKey = CFSTR("TrelvoFavsDefaultsKey");
constexpr HIViewID kTableViewID { 'Trlv', 1 };

// Clamps a tool's attribute count to the table's range, so a negative or oversized numAttributes
// never indexes outside attrs; for example, -3 gives 0.
int AttributeCount(const Tool& tool)
{
    return std::clamp<int>(tool.numAttributes, 0, kTrelvoIDMaxAttributesPerTool);
}

// One Boolean per attribute, tool 0 first; autoreleased.
CFDataRef ArchiveFlags(const Tool* tools, bool allFavourite)
{
    CFMutableArrayRef flags = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (std::uint32_t t = 0; t < kTrelvoIDNumberOfSupportedTools; ++t)
        for (int a = 0; a < AttributeCount(tools[t]); ++a)
            CFArrayAppendValue(flags, NSNumber::numberWithBool(allFavourite || tools[t].attrs[a].favorite ? YES : NO));
    CFDataRef data = NSKeyedArchiver::archivedDataWithRootObject(flags);
    CFRelease(flags);
    return data;
}

}

std::unique_ptr<IDTrelvoConfigController> IDTrelvoConfigController::initWithTools(Tool* tools)
{
    // The all-favourite default is registered first, so when nothing has been stored yet, the
    // defaults lookup in loadBindingsArray returns every flag as YES.
    registerDefaults(tools);
    std::unique_ptr<IDTrelvoConfigController> controller(new IDTrelvoConfigController);
    if (!controller->initWithWindowNibName(IDPlugInClassBundle(), CFSTR("IDTrelvoConfig"))) {
        std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, __LINE__, "Failed to load IDTrelvoConfig nib file.");
        return nullptr;
    }
    controller->mBindingsArray = std::make_unique<NSMutableArray<IDTrelvoAttr>>();
    controller->mToolsArray = tools;
    if (tools)
        controller->loadBindingsArray(tools);
    return controller;
}

void IDTrelvoConfigController::registerDefaults(const Tool* tools)
{
    if (!tools)
        return;
    CFDataRef data = ArchiveFlags(tools, true);
    if (!data)
        return;
    const void* keys[] = { kFavsKey };
    const void* values[] = { data };
    CFDictionaryRef defaults
        = CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    NSUserDefaults::standardUserDefaults().registerDefaults(defaults);
    CFRelease(defaults);
}

void IDTrelvoConfigController::saveDefaults()
{
    // The flags are read from gTools, not from the controller's own tools pointer.
    if (CFDataRef data = ArchiveFlags(gTools, false))
        NSUserDefaults::standardUserDefaults().setObject(data, kFavsKey);
}

// A stored array shorter than the table leaves the rest favourite, as the registered default
// has them; anything but an array of Booleans counts as nothing stored.
void IDTrelvoConfigController::loadBindingsArray(Tool* tools)
{
    CFArrayRef stored = NSKeyedUnarchiver::unarchiveObjectWithData(
        NSUserDefaults::standardUserDefaults().objectForKey(kFavsKey));
    const CFIndex storedCount = stored ? CFArrayGetCount(stored) : 0;
    int position = 0;
    for (std::uint32_t t = 0; t < kTrelvoIDNumberOfSupportedTools; ++t) {
        for (int a = 0; a < AttributeCount(tools[t]); ++a, ++position) {
            Attr& attr = tools[t].attrs[a];
            // Positions run across tools. With two tools of 3 and 4 attributes, tool 1's first
            // attribute reads stored index 3.
            attr.favorite = position < storedCount ? NSNumber::boolValue(CFArrayGetValueAtIndex(stored, position)) : YES;
            mBindingsArray->addObject(std::make_unique<IDTrelvoAttr>(&attr, position));
        }
    }
}

// The nib's table outlet and its two column bindings.
void IDTrelvoConfigController::awakeFromNib()
{
    HIViewRef view = nullptr;
    // Without the table view, mTableView stays null and no column is bound.
    if (HIViewFindByID(HIViewGetRoot(window()), kTableViewID, &view) != noErr || !view)
        return;
    mTableView = std::make_unique<NSTableView>(view);
    mTableView->bindRowCount([this] { return mBindingsArray ? mBindingsArray->count() : 0; });
    mTableView->addTableColumn({ "Attribute", 200, NSTableView::CellKind::text,
        [this](std::size_t row) { return mBindingsArray->objectAtIndex(row)->attrName(); }, {}, {} });
    mTableView->addTableColumn({ "Favorite", 80, NSTableView::CellKind::checkBox, {},
        [this](std::size_t row) { return mBindingsArray->objectAtIndex(row)->favorite(); },
        [this](std::size_t row, BOOL value) { mBindingsArray->objectAtIndex(row)->setFavorite(value); } });
}

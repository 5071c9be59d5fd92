/*
 * Records what the plug-in asks of the helper interface: MakeZephrinMgrHelper keeps the newest
 * RecordingHelper for Made, LED values are appended to `lights`, and end-adjustment handler
 * installs and removals are counted, all reset by Clear. Hudlets are real HudletMac windows, and
 * AttributeMenuTitles reads their attribute menu back as UTF-8.
 */
#include "recording_helper.h"

#include "HudletMac.h"
#include "QvxMacUtils.h"

#include <cmath>
#include <memory>

namespace {
RecordingHelper* gMade = nullptr;
}

std::unique_ptr<qvx::IDZephrinMgrHelper> qvx::MakeZephrinMgrHelper()
{
    auto helper = std::make_unique<RecordingHelper>();
    gMade = helper.get();
    return helper;
}

RecordingHelper& RecordingHelper::Made() { return *gMade; }

void RecordingHelper::Clear()
{
    lights.clear();
    endHandlerInstalls = endHandlerRemovals = 0;
}

std::int16_t RecordingHelper::setTrelvoLEDs(int value)
{
    lights.push_back(value);
    return 0;
}

Trelvo::Hudlet* RecordingHelper::createHudlet(double value, std::int32_t minimum, std::int32_t maximum)
{
    // The value is truncated toward zero for the slider's start, so 2.9 gives 2 and −2.9 gives −2;
    // the caller owns the window.
    return std::make_unique<Trelvo::HudletMac>(Point { -1, -1 }, CFSTR(""), SInt32(std::trunc(value)), minimum, maximum)
        .release();
}

void RecordingHelper::prepareHudletCreation() { qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE)); }

OSStatus RecordingHelper::installEndAdjustmentHandler()
{
    ++endHandlerInstalls;
    return noErr;
}

void RecordingHelper::removeEndAdjustmentHandler() { ++endHandlerRemovals; }

std::vector<std::string> AttributeMenuTitles(const Trelvo::Hudlet* window)
{
    std::vector<std::string> titles;
    auto* mac = dynamic_cast<const Trelvo::HudletMac*>(window);
    MenuRef menu = mac ? mac->AttributesMenu() : nullptr;
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        titles.push_back(standin::cf::ToUtf8(text));
        CFRelease(text);
    }
    return titles;
}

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

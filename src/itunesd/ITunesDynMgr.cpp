/*
 * Keeps the helper's one value-adjustment session. beginDynamicSession records the attribute and
 * its start value (the media player's volume, or 50 for any other attribute) and can report that
 * value to the core's event server. After that, doChange applies values only while the attribute
 * is the volume.
 */
#include "ITunesDynMgr.h"

#include "MacITunesUtils.h"
#include "SocketsLite.h"

#include <cmath>
#include <cstdio>

namespace Trelvo {

namespace {

// The core's event server; fixed for the helper, unlike the plug-ins' preference ports.
constexpr int kEventServerPort = 5539;

}

ITunesDynMgr& ITunesDynMgr::instance()
{
    static ITunesDynMgr manager;
    return manager;
}

bool ITunesDynMgr::fitsVolume(double value)
{
    // Inside this open range, lround lands in 32 bits: 2147483647.4 fits, while 2147483647.5 would
    // round past the maximum.
    return std::isfinite(value) && value > -2147483648.5 && value < 2147483647.5;
}

int ITunesDynMgr::beginDynamicSession(ITunesAttrId attribute, bool send)
{
    _currentAttr = attribute;
    _initValue = attribute == kCorvantITunesVolumeAttr ? double(qvx::GetITunesVolume()) : 50.0;
    return send ? asyncSendInitValueToFBA() : 0;
}

int ITunesDynMgr::doChange(double value)
{
    if (_currentAttr != kCorvantITunesVolumeAttr || !fitsVolume(value))
        return -1;
    return qvx::SetITunesVolume(SInt32(std::lround(value))) == noErr ? 0 : -1;
}

void ITunesDynMgr::endDynamicSession() { }

int ITunesDynMgr::abortDynamicSession()
{
    return 0;
}

int ITunesDynMgr::asyncSendInitValueToFBA()
{
    char message[128];
    std::snprintf(message, sizeof message, "<%s>%f</%s>", "set_initial_value", _initValue, "set_initial_value");
    return int(qvx::SocketSend(message, kEventServerPort, nullptr));
}

}

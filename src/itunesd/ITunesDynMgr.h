#pragma once
// The media-player helper's value-adjustment session: which attribute the Levercast window
// changes, and the value it had when the adjustment began. One per process.

#include <standin/core.h>

enum ITunesAttrId : SInt32 {
    kCorvantITunesUndefined = -1,
    kCorvantITunesVolumeAttr = 0,
};

namespace Trelvo {

class ITunesDynMgr {
public:
    static ITunesDynMgr& instance();
    // Whether `value` rounds to a 32-bit integer (the volume's width); NaN and infinities do not.
    static bool fitsVolume(double value);

    // Takes the attribute and its current value; with `send`, reports that value to the core's
    // event server. 0, or the send's error.
    int beginDynamicSession(ITunesAttrId attribute, bool send);
    // Sets the volume to `value` rounded half away from zero: 0 done, -1 failed or not the volume.
    int doChange(double value);
    void endDynamicSession();
    int abortDynamicSession();

protected:
    int asyncSendInitValueToFBA();

private:
    ITunesDynMgr() = default;
    virtual ~ITunesDynMgr() = default;
    ITunesDynMgr(const ITunesDynMgr&) = delete;
    ITunesDynMgr& operator=(const ITunesDynMgr&) = delete;

    double _initValue = 50.0;
    ITunesAttrId _currentAttr = kCorvantITunesVolumeAttr;
};

}

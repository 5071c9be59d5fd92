#pragma once
// Notification Manager: a request is recorded as a shown alert until it is dismissed; dismissal
// (a test or a person through the control calls below) runs the response routine on the main loop.

#include <standin/core.h>

#include <string>
#include <vector>

struct NMRec;
using NMProcPtr = void (*)(NMRec* request);
using NMUPP = NMProcPtr;
using NMRecPtr = NMRec*;

struct NMRec {
    void* qLink;
    SInt16 qType;
    SInt16 nmFlags;
    long nmPrivate;
    SInt16 nmReserved;
    SInt16 nmMark;
    char** nmIcon;
    char** nmSound; // (char**)-1: the system alert sound
    StringPtr nmStr;
    NMUPP nmResp;
    long nmRefCon; // pointer-wide
};

inline constexpr SInt16 nmType = 8;
inline constexpr OSErr nmTypErr = -299;

NMUPP NewNMUPP(NMProcPtr routine);
void DisposeNMUPP(NMUPP routine);
// paramErr for a record that is not an nmType request or is shown already.
OSErr NMInstall(NMRecPtr request);
OSErr NMRemove(NMRecPtr request);

namespace standin::notification {

struct ShownAlert {
    NMRec* request;
    std::string text; // the request's text, as UTF-8 when it is, else the raw bytes
    bool sound;
};

// The alerts shown now, oldest first (ours).
std::vector<ShownAlert> ShownAlerts();
// Dismisses a shown alert as the user would: it disappears and its response routine runs on the
// main loop at its next pass. False when the request is not shown.
bool Dismiss(NMRec* request);
// Dismisses every shown alert, oldest first (ours).
void DismissAll();
// Makes the next NMInstall calls fail with `error` (noErr: succeed again).
void SetInstallFailure(OSErr error);
// Forgets all shown alerts without running their routines.
void Reset();

}

namespace standin::notification {

// Over the process socket (once the process shows its first alert): a frame 'NMal' is answered
// with 'NMal': the count, then per alert its position and its UTF-8 text, each as a big-endian
// 32-bit length or number before the bytes; a frame 'NMdm' holding a position dismisses that
// alert and is answered with 'NMdm' holding 1, or 0 when there is no such alert.
inline constexpr FourCharCode kListAlertsFrame = 'NMal';
inline constexpr FourCharCode kDismissAlertFrame = 'NMdm';

}

#pragma once
// Device records as the driver sends them, built byte by byte.

#include "standin/core.h"
#include "standin/process/socket.h"

namespace trelvo_helper {

struct DeviceInput {
    UInt16 code = 0;
    SInt32 value = 0;
    SInt16 x = 0;
    SInt16 y = 0;
    SInt16 z = 0;
    UInt16 trigger_points = 0;
};

// Record codes of the device's event records.
enum : UInt16 {
    kCodeButton = 2,
    kCodeProximity = 6,
    kCodeStepUp = 10,
    kCodeStepDown = 11,
    kCodeZoomOut = 12,
    kCodeZoomIn = 13,
    kCodePanUp = 14,
    kCodePanDown = 15,
    kCodePanLeft = 16,
    kCodePanRight = 17,
};

// A 48-byte '3dSR' record in big-endian order.
standin::Bytes BuildEventRecord(const DeviceInput& input, UInt16 client_id, bool lights_on, UInt64 timestamp);

// What a translated client receives for a big-endian record: the bytes that its conversion
// turns back into the big-endian record.
void ToTranslatedEventRecord(standin::Bytes& record);
void ToTranslatedTiltRecord(standin::Bytes& record);

// Field conversion of the request records, for reading and answering little-endian clients.
void ReverseTiltFields(UInt8* record);

// Nanoseconds of the monotonic clock, shared by every process on the machine.
UInt64 MonotonicNanoseconds();

}

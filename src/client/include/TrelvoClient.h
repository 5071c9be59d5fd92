#pragma once
// The device client: registration, event masks and device control by requests to the device
// helper process, and delivery of the device's messages to a callback.
//
// Records are packed byte arrays in big-endian order; offsets are documented with each record.

#include <stdint.h>

#define TRELVO_CLIENT_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The platform's integer types, as the framework's callers already know them.
typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef const unsigned char* ConstStr255Param;

enum {
    kTrelvoClientRecordSize = 84,
    kTrelvoMaskRecordSize = 14,
    kTrelvoPressureTiltRecordSize = 32,
    kTrelvoEventRecordSize = 48,
};

// 0 'ZPDT', 4 version, 6 client kind, 8 event mask, 12 application signature, 16 reserved,
// 20 client name (Pascal string, 64 bytes).
typedef struct TrelvoClientRecord {
    UInt8 bytes[kTrelvoClientRecordSize];
} TrelvoClientRecord;

// 0 'ZPMK', 4 version, 6 client ID, 10 event mask.
typedef struct TrelvoMaskRecord {
    UInt8 bytes[kTrelvoMaskRecordSize];
} TrelvoMaskRecord;

// 0 tag 0x5453, 2 tag 0x7431, 4 value, 8 four single bytes, 12..28 five values.
typedef struct TrelvoPressureTiltRecord {
    UInt8 bytes[kTrelvoPressureTiltRecordSize];
} TrelvoPressureTiltRecord;

// 2 client ID, 4 event code, 8 value, 12 time stamp (8 bytes), 28 trigger points, 30 pan x,
// 32 pan y, 34 zoom, 40 light state.
typedef struct TrelvoEventRecord {
    UInt8 bytes[kTrelvoEventRecordSize];
} TrelvoEventRecord;

#define kTrelvoEventRecordMessage ((UInt32)0x33645352)   /* '3dSR' */
#define kTrelvoPressureTiltMessage ((UInt32)0x33645453)  /* '3dTS' */
#define kTrelvoDataMessage ((UInt32)0x33644441)          /* '3dDA' */
#define kTrelvoServiceTerminatedMessage ((UInt32)0xE0000010)

typedef void (*TrelvoMessageProc)(UInt32 connection, UInt32 messageType, void* record);
typedef void (*TrelvoDeviceAddedProc)(UInt32 connection);
typedef void (*TrelvoDeviceRemovedProc)(UInt32 connection, UInt32 service, UInt32 messageType, void* argument);

// Results other than the client ID are OSErr values, sign-extended.
TRELVO_CLIENT_EXPORT UInt16 RegisterTrelvoClient(UInt32 applicationSignature, ConstStr255Param clientName, UInt16 clientKind,
                            UInt32 eventMask);
TRELVO_CLIENT_EXPORT SInt32 UnregisterTrelvoClient(UInt32 clientID);
TRELVO_CLIENT_EXPORT SInt32 SetTrelvoClientMask(UInt32 clientID, UInt32 eventMask);
TRELVO_CLIENT_EXPORT SInt32 TrelvoControl(UInt32 controlCode, SInt32 value, SInt32* reply);
TRELVO_CLIENT_EXPORT SInt32 GetTrelvoPressureTilt(TrelvoPressureTiltRecord* record);
TRELVO_CLIENT_EXPORT SInt32 SetTrelvoPressureTilt(const TrelvoPressureTiltRecord* record);

TRELVO_CLIENT_EXPORT SInt32 InstallTrelvoHandlers(TrelvoMessageProc messageProc, TrelvoDeviceAddedProc deviceAdded,
                             TrelvoDeviceRemovedProc deviceRemoved);
TRELVO_CLIENT_EXPORT void CleanupTrelvoHandlers(void);

#ifdef __cplusplus
}
#endif

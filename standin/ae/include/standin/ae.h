#pragma once
// Apple Event Manager: descriptors, Apple events with typed parameters, and sending them to other
// processes over their process sockets.

#include "standin/core.h"
#include "standin/desc_types.h"

using AESendMode = SInt32;
using AEReturnID = SInt16;
using AETransactionID = SInt32;

struct OpaqueAEDataStorageType;
using AEDataStorage = OpaqueAEDataStorageType*;

struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;

enum : AEKeyword {
    keyDirectObject = '----',
    keyErrorNumber = 'errn',
    keyEventClassAttr = 'evcl',
    keyEventIDAttr = 'evid',
    keyAddressAttr = 'addr',
    keyOriginalAddressAttr = 'from',
};

enum : AEEventClass {
    kCoreEventClass = 'aevt',
};

enum : AEEventID {
    kAEAnswer = 'ansr',
    kAEQuitApplication = 'quit',
};

enum : AESendMode {
    kAENoReply = 1,
    kAEQueueReply = 2,
    kAEWaitReply = 3,
};

enum : SInt16 {
    kAutoGenerateReturnID = -1,
};

enum : SInt32 {
    kAnyTransactionID = 0,
    kAEDefaultTimeout = -1,
    kNoTimeOut = -2,
};

// The AE default time-out, in ticks: about a minute.
inline constexpr long kAEDefaultTimeoutTicks = 3600;

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
// Copies up to `maximumSize` bytes of a descriptor's data.
OSErr AEGetDescData(const AEDesc* desc, void* data, Size maximumSize);
Size AEGetDescDataSize(const AEDesc* desc);

// Lists of descriptors, numbered from 1. AEPutPtr with index 0 or one past the end appends.
inline constexpr OSErr errAEIllegalIndex = -1719;
using AEDescList = AEDesc;
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* list, long* count);
OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size size);
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* actualType,
                  void* data, Size maximumSize, Size* actualSize);

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size);
// Reads a parameter; `desiredType` must be its stored type or typeWildCard (errAECoercionFail
// otherwise), errAEDescNotFound when there is none.
OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maximumSize, Size* actualSize);
OSErr AESizeOfParam(const AppleEvent* event, AEKeyword keyword, DescType* type, Size* size);
// Attributes: 'evcl', 'evid' (type 'type'), 'addr' and 'from' (type 'psn ').
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maximumSize, Size* actualSize);

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, URefCon refCon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) { }

enum : OSErr { errAEHandlerNotFound = -1717 };

// The application's handler of one event class and ID, run for events that reach this process
// (standin::ae::InstallHandler); one per class and ID, a later one replaces it. The system
// dispatch table is not kept: `isSysHandler` must be false (paramErr otherwise).
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, URefCon refCon,
                            Boolean isSysHandler);
// errAEHandlerNotFound unless that very handler is installed.
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean isSysHandler);
OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP* outHandler, URefCon* outRefCon,
                        Boolean isSysHandler);

// Delivers `event` to the process its address names. kAEWaitReply waits `timeOutInTicks` (1/60 s;
// kAEDefaultTimeout about a minute, kNoTimeOut for ever) and fills `reply`, errAETimeout when no reply
// came in time; kAENoReply returns once the event is handed to the target. kAEQueueReply does the
// same: no reply is queued, since nothing in the system reads queued replies. procNotFound when the
// target is not running.
OSStatus AESendMessage(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, long timeOutInTicks);

/*
 * Apple Events of class '3DET' are sent to a process found by its name. `FindHelperProcess` walks
 * the process list. `SendTo` addresses one process serial number, adds the parameters, sends the
 * event and can copy the direct-object reply into a caller's buffer. `SendHelperRequest` moves to
 * the next process of that name while sending yields `procNotFound`.
 */
#include "HelperRequest.h"

#include "standin/process.h"

namespace trelvo_client {

namespace {

// This is a Pascal string: its first byte is the length, 12, of the name that follows.
const unsigned char kHelperName[] = "\x0cTrelvoHelper";

// Disposes of a descriptor only when it was made.
struct OwnedDesc {
    // A null type with no handle is the empty descriptor, so disposal is skipped when creation
    // failed or never ran.
    AEDesc desc { typeNull, nullptr };
    ~OwnedDesc()
    {
        if (desc.dataHandle)
            AEDisposeDesc(&desc);
    }
};

}

OSErr FindHelperProcess(ProcessSerialNumber* psn)
{
    for (;;) {
        OSErr err = GetNextProcess(psn);
        if (err != noErr)
            return err;
        Str255 name;
        name[0] = 0;
        ProcessInfoRec info {};
        // `GetProcessInformation` needs the record's length set. A null `processAppSpec` asks for
        // no file specification.
        info.processInfoLength = sizeof info;
        info.processName = name;
        info.processAppSpec = nullptr;
        err = GetProcessInformation(psn, &info);
        if (err != noErr)
            return err;
        // The comparison ignores case but not diacritical marks.
        if (EqualString(name, kHelperName, false, true))
            return noErr;
    }
}

namespace {

OSErr SendTo(const ProcessSerialNumber& helper, AEEventID eventID, std::initializer_list<RequestParam> params,
             AESendMode mode, long timeoutTicks, const ReplyRead* reply)
{
    OwnedDesc event;
    OSErr err;
    {
        // Scoping the address means it is disposed as soon as the event has been created, whether
        // creation succeeded or not.
        OwnedDesc address;
        err = AECreateDesc(typeProcessSerialNumber, &helper, sizeof helper, &address.desc);
        if (err != noErr)
            return err;
        err = AECreateAppleEvent(kTrelvoEventClass, eventID, &address.desc, kAutoGenerateReturnID,
                                 kAnyTransactionID, &event.desc);
    }
    if (err != noErr)
        return err;

    for (const auto& param : params) {
        err = AEPutParamPtr(&event.desc, param.keyword, param.type, param.data, param.size);
        if (err != noErr)
            return err;
    }
    OwnedDesc answer;
    err = OSErr(AESendMessage(&event.desc, &answer.desc, mode, timeoutTicks));
    if (err == noErr && reply)
        err = AEGetParamPtr(&answer.desc, keyDirectObject, reply->type, nullptr, reply->data, reply->size, nullptr);
    return err;
}

}

OSErr SendHelperRequest(AEEventID eventID, std::initializer_list<RequestParam> params, AESendMode mode,
                        long timeoutTicks, const ReplyRead* reply)
{
    // A process of that name that cannot be reached is a leftover entry: the helper may be further on.
    ProcessSerialNumber helper { 0, kNoProcess };
    OSErr err = FindHelperProcess(&helper);
    while (err == noErr) {
        err = SendTo(helper, eventID, params, mode, timeoutTicks, reply);
        // Only `procNotFound` moves the search on; success or any other error ends it.
        if (err != procNotFound)
            return err;
        err = FindHelperProcess(&helper);
    }
    return err;
}

}

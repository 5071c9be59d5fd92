#include "HelperRequest.h"

#include "standin/process.h"

namespace trelvo_client {

namespace {

const unsigned char kHelperName[] = "\x0cTrelvoHelper";

// Disposes of a descriptor only when it was made.
struct OwnedDesc {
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
    ProcessSerialNumber current { 0, kNoProcess };
    for (;;) {
        OSErr err = GetNextProcess(&current);
        if (err != noErr)
            return err;
        Str255 name;
        name[0] = 0;
        ProcessInfoRec info {};
        info.processInfoLength = sizeof info;
        info.processName = name;
        info.processAppSpec = nullptr;
        err = GetProcessInformation(&current, &info);
        if (err != noErr)
            return err;
        if (EqualString(name, kHelperName, false, true)) {
            *psn = current;
            return noErr;
        }
    }
}

OSErr SendHelperRequest(AEEventID eventID, std::initializer_list<RequestParam> params, AESendMode mode,
                        long timeoutTicks, const ReplyRead* reply)
{
    ProcessSerialNumber helper;
    OSErr err = FindHelperProcess(&helper);
    if (err != noErr)
        return err;

    OwnedDesc event;
    {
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

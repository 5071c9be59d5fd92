/*
 * The client's requests are built here. Each one fills a big-endian record or parameter,
 * byte-swaps it with the Convert functions when the translated flag is set, and sends it to the
 * helper with `SendHelperRequest`. Registering, control and reading pressure-tilt wait up to 15
 * ticks for a reply. Unregistering, setting the mask and setting pressure-tilt do not wait.
 */
#include "TrelvoClient.h"

#include "ByteFields.h"
#include "HelperRequest.h"
#include "Translation.h"

#include <cstring>

using namespace trelvo_client;

namespace {

constexpr UInt16 kRecordVersion = 1;
constexpr Size kNameField = 64;

bool HasPressureTiltTags(const UInt8* record)
{
    // A record passed in for setting must begin with the two tag values the header lists.
    return GetBig16(record, 0) == 0x5453 && GetBig16(record, 2) == 0x7431;
}

}

extern "C" UInt16 RegisterTrelvoClient(UInt32 applicationSignature, ConstStr255Param clientName, UInt16 clientKind,
                                       UInt32 eventMask)
{
    // Only registration and installation refresh the translated flag; the other requests use its
    // last value.
    UpdateTranslatedFlag();
    UInt8 record[kTrelvoClientRecordSize] = {};
    PutBig32(record, 0, 'ZPDT');
    PutBig16(record, 4, kRecordVersion);
    PutBig16(record, 6, clientKind);
    PutBig32(record, 8, eventMask);
    PutBig32(record, 12, applicationSignature);
    PutBig32(record, 16, 0);
    // The name is copied with its length byte. A null name, or one of 64 or more characters,
    // leaves the 64-byte field at offset 20 all zero.
    if (clientName && clientName[0] < kNameField)
        std::memcpy(record + 20, clientName, std::size_t(clientName[0]) + 1);
    if (TranslatedFlag())
        ConvertClientRecord(record);

    UInt32 clientID = 0;
    ReplyRead reply { typeUInt32, &clientID, sizeof clientID };
    OSErr err = SendHelperRequest('3dRC', { { keyDirectObject, 'ZPDT', record, sizeof record } }, kAEWaitReply,
                                  kTrelvoReplyTimeoutTicks, &reply);
    // On success the result is the low 16 bits of the reply, so 0x00010005 gives 5. Any error
    // gives 0.
    return err == noErr ? UInt16(clientID & 0xFFFF) : 0;
}

extern "C" SInt32 UnregisterTrelvoClient(UInt32 clientID)
{
    return SendHelperRequest('3dUC', { { keyDirectObject, typeUInt32, &clientID, sizeof clientID } }, kAENoReply,
                             kAEDefaultTimeout, nullptr);
}

extern "C" SInt32 SetTrelvoClientMask(UInt32 clientID, UInt32 eventMask)
{
    UInt8 record[kTrelvoMaskRecordSize] = {};
    PutBig32(record, 0, 'ZPMK');
    PutBig16(record, 4, kRecordVersion);
    // The client ID takes 4 bytes at offset 6 and the mask 4 bytes at 10, which fills the 14-byte
    // record.
    PutBig32(record, 6, clientID);
    PutBig32(record, 10, eventMask);
    if (TranslatedFlag())
        ConvertMaskRecord(record);
    return SendHelperRequest('3dSM', { { keyDirectObject, 'ZPMK', record, sizeof record } }, kAENoReply,
                             kAEDefaultTimeout, nullptr);
}

extern "C" SInt32 TrelvoControl(UInt32 controlCode, SInt32 value, SInt32* reply)
{
    SInt32 answer = 0;
    ReplyRead read { typeSInt32, &answer, sizeof answer };
    // The control code goes as the direct object and the value under the '3dCT' keyword.
    OSErr err = SendHelperRequest('3dCT',
                                  { { keyDirectObject, typeUInt32, &controlCode, sizeof controlCode },
                                    { '3dCT', typeSInt32, &value, sizeof value } },
                                  kAEWaitReply, kTrelvoReplyTimeoutTicks, &read);
    // `*reply` is left untouched on error or when `reply` is null.
    if (err == noErr && reply)
        *reply = answer;
    return err;
}

extern "C" SInt32 GetTrelvoPressureTilt(TrelvoPressureTiltRecord* record)
{
    if (!record)
        return paramErr;
    ReplyRead read { 'ZPTS', record->bytes, kTrelvoPressureTiltRecordSize };
    OSErr err = SendHelperRequest('3dGT', {}, kAEWaitReply, kTrelvoReplyTimeoutTicks, &read);
    // The record is converted only after a successful read.
    if (err == noErr && TranslatedFlag())
        ConvertPressureTiltRecord(record->bytes);
    return err;
}

extern "C" SInt32 SetTrelvoPressureTilt(const TrelvoPressureTiltRecord* record)
{
    if (!record || !HasPressureTiltTags(record->bytes))
        return paramErr;
    const UInt8* outgoing = record->bytes;
    UInt8 converted[kTrelvoPressureTiltRecordSize];
    if (TranslatedFlag()) {
        // A copy is converted so that the caller's const record keeps its byte order.
        std::memcpy(converted, record->bytes, sizeof converted);
        ConvertPressureTiltRecord(converted);
        outgoing = converted;
    }
    return SendHelperRequest('3dST', { { keyDirectObject, 'ZPTS', outgoing, kTrelvoPressureTiltRecordSize } },
                             kAENoReply, kAEDefaultTimeout, nullptr);
}

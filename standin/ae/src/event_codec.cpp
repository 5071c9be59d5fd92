/*
 * Turns an EventData into the flat byte form sent between processes, and turns such bytes back
 * into an EventData. DecodeEvent accepts only a payload that exactly fills EncodeEvent's layout:
 * short input and trailing bytes are both refused. Target and sender are not carried, so a decoded
 * event keeps default process numbers until the caller sets them.
 */
#include "event_data.h"

namespace standin::ae {

// class, ID, return ID, transaction ID, send mode, parameter count, then per parameter:
// keyword, type, length, bytes. All numbers big-endian.
Bytes EncodeEvent(const EventData& event)
{
    Bytes out;
    PutU32(out, event.event_class);
    PutU32(out, event.event_id);
    PutU32(out, UInt32(event.return_id));
    PutU32(out, UInt32(event.transaction_id));
    PutU32(out, UInt32(event.send_mode));
    PutU32(out, UInt32(event.params.size()));
    for (const auto& param : event.params) {
        PutU32(out, param.keyword);
        PutU32(out, param.type);
        PutU32(out, UInt32(param.bytes.size()));
        out.insert(out.end(), param.bytes.begin(), param.bytes.end());
    }
    return out;
}

std::optional<EventData> DecodeEvent(const Bytes& payload)
{
    std::size_t at = 0;
    auto take32 = [&](UInt32& value) {
        // Subtracting before comparing cannot overflow, because at only moves forward after a
        // check passes and so never exceeds the payload size.
        if (payload.size() - at < 4)
            return false;
        value = GetU32(payload.data() + at);
        at += 4;
        return true;
    };
    EventData event;
    UInt32 return_id = 0, transaction = 0, mode = 0, count = 0;
    if (!take32(event.event_class) || !take32(event.event_id) || !take32(return_id) || !take32(transaction)
        || !take32(mode) || !take32(count))
        return std::nullopt;
    event.return_id = SInt32(return_id);
    event.transaction_id = SInt32(transaction);
    event.send_mode = AESendMode(mode);
    for (UInt32 i = 0; i < count; ++i) {
        Param param;
        UInt32 length = 0;
        // The declared length must fit in what remains. For example, with 10 bytes left, a length
        // of 12 returns nullopt before anything is copied.
        if (!take32(param.keyword) || !take32(param.type) || !take32(length) || payload.size() - at < length)
            return std::nullopt;
        param.bytes.assign(payload.begin() + at, payload.begin() + at + length);
        at += length;
        event.params.push_back(std::move(param));
    }
    // Leftover bytes mean the parameter count disagreed with the payload, so the whole event is
    // refused.
    if (at != payload.size())
        return std::nullopt;
    return event;
}

}

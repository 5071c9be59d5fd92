#pragma once
// What an AEDesc's storage holds, and the byte-by-byte wire form of an Apple event.

#include "standin/ae.h"
#include "standin/process/socket.h"

#include <memory>
#include <optional>
#include <vector>

namespace standin::ae {

struct Param {
    AEKeyword keyword = 0;
    DescType type = 0;
    Bytes bytes;
};

struct EventData {
    AEEventClass event_class = 0;
    AEEventID event_id = 0;
    SInt32 return_id = 0;
    SInt32 transaction_id = 0;
    AESendMode send_mode = kAENoReply;
    ProcessSerialNumber target {};
    ProcessSerialNumber sender {};
    std::vector<Param> params;

    const Param* Find(AEKeyword keyword) const;
    void Put(AEKeyword keyword, DescType type, Bytes bytes);
};

inline constexpr FourCharCode kEventFrame = 'aevt';
inline constexpr FourCharCode kReplyFrame = 'aerp';

// Target and sender are not carried: the receiver knows both from the connection.
Bytes EncodeEvent(const EventData& event);
std::optional<EventData> DecodeEvent(const Bytes& payload);

// The event inside a descriptor, or null when it holds no Apple event.
EventData* EventOf(const AEDesc* desc);
// Wraps `event` into a new descriptor of type typeAppleEvent.
void MakeEventDesc(EventData event, AppleEvent* result);

}

struct OpaqueAEDataStorageType {
    standin::Bytes bytes;
    std::unique_ptr<standin::ae::EventData> event;
};

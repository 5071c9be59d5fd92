#pragma once
// One request to the device helper process: find it by name, send one '3DET' event, and for
// waiting requests read one reply parameter.

#include "standin/ae.h"

#include <initializer_list>

namespace trelvo_client {

struct RequestParam {
    AEKeyword keyword;
    DescType type;
    const void* data;
    Size size;
};

struct ReplyRead {
    DescType type;
    void* data;
    Size size;
};

// Walks the process list on from `psn` ({0, kNoProcess}: from its start) to the next process named
// "TrelvoHelper"; procNotFound at the end of the list.
OSErr FindHelperProcess(ProcessSerialNumber* psn);

// `reply` null: no reply is read. The result is the first error of finding, addressing, creating,
// putting, sending and reading; a helper that cannot be reached is passed over for the next one.
OSErr SendHelperRequest(AEEventID eventID, std::initializer_list<RequestParam> params, AESendMode mode,
                        long timeoutTicks, const ReplyRead* reply);

inline constexpr AEEventClass kTrelvoEventClass = '3DET';
inline constexpr long kTrelvoReplyTimeoutTicks = 15;

}

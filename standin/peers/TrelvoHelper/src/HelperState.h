#pragma once
// What the device helper knows: registered clients, the lights, the stored pressure/tilt
// record, the byte order each client process speaks, and a log of the requests received.

#include "RequestLog.h"
#include "standin/core.h"
#include "standin/process/socket.h"

#include <array>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace trelvo_helper {

enum class ByteOrder { kBig, kLittle };

struct Client {
    UInt16 id = 0;
    UInt16 kind = 0;
    UInt32 mask = 0;
    OSType signature = 0;
    std::string name;
    pid_t pid = 0;
    ByteOrder order = ByteOrder::kBig;
};

// A pressure/tilt record in big-endian order.
using TiltRecord = std::array<UInt8, 32>;

struct HelperState {
    std::map<UInt16, Client> clients;
    UInt16 next_client_id = 1;
    bool lights_on = false;
    TiltRecord tilt = DefaultTilt();
    std::map<pid_t, ByteOrder> orders;
    RequestLog log;
    bool silent = false;

    static TiltRecord DefaultTilt();
    ByteOrder OrderOf(pid_t pid) const;
    std::vector<UInt16> ClientsOf(pid_t pid) const;
};

std::string ToHex(const UInt8* bytes, std::size_t size);
inline std::string ToHex(const standin::Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }
// Empty on malformed input.
bool FromHex(const std::string& text, standin::Bytes& out);
std::string FourCCText(FourCharCode code);

}

#pragma once
// Frames between a service's publisher and its clients, and where service records live.

#include "standin/core.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace standin::iokit {

inline constexpr FourCharCode kOpenFrame = 'ioop';      // service id, connection type
inline constexpr FourCharCode kInterestFrame = 'iosb';  // service id
inline constexpr FourCharCode kResultFrame = 'iook';    // kern_return_t
inline constexpr FourCharCode kMessageFrame = 'iomg';   // message type, then the argument's bytes

inline constexpr std::size_t kMinimumArgumentBuffer = 256;

struct ServiceRecord {
    std::string class_name;
    pid_t pid = 0;
    UInt32 id = 0;
};

// The folder of service records inside the runtime folder, created 0700 when missing.
std::filesystem::path ServicesDir();
std::vector<ServiceRecord> ListServices();

}

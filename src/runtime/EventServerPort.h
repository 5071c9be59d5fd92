#pragma once
// The event server's port, shared by the server and every sender of the core.

namespace qvx {

inline constexpr int kDeviceEventServerPort = 5539;
inline constexpr const char* kDeviceEventServerAppId = "com.karvesta.trelvo.orbimenuhelper";

// 5539, or the "Port 5539" preference of the helper's identifier.
int DeviceEventServerPort();

}

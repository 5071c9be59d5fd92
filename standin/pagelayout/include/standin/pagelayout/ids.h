#pragma once
// Basic types of the page-layout host's plug-in interface. Plug-in, interface, implementation,
// action, service and boss-class IDs are separate spaces: one number may name one of each.

#include <cstdint>
#include <functional>

using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint32 = std::uint32_t;
using bool16 = std::int16_t;

template <class Space>
struct HostID {
    uint32 value = 0;
    constexpr HostID() = default;
    constexpr explicit HostID(uint32 v) : value(v) { }
    constexpr uint32 Get() const { return value; }
    friend constexpr bool operator==(HostID a, HostID b) { return a.value == b.value; }
    friend constexpr bool operator<(HostID a, HostID b) { return a.value < b.value; }
};

using PluginID = HostID<struct PluginIDSpace>;
using PMIID = HostID<struct InterfaceIDSpace>;
using ImplementationID = HostID<struct ImplementationIDSpace>;
using ActionID = HostID<struct ActionIDSpace>;
using ServiceID = HostID<struct ServiceIDSpace>;
using ClassID = HostID<struct ClassIDSpace>;

using ErrorCode = int32;
inline constexpr ErrorCode kSuccess = 0;
inline constexpr ErrorCode kFailure = 1;

using UID = uint32;
inline constexpr UID kInvalidUID = 0;

using PMReal = double;

struct PMPoint {
    PMReal x = 0;
    PMReal y = 0;
};

struct PMRect {
    PMReal left = 0;
    PMReal top = 0;
    PMReal right = 0;
    PMReal bottom = 0;
    PMReal Width() const { return right - left; }
    PMReal Height() const { return bottom - top; }
};

// The affine matrix [a b c d tx ty].
struct PMMatrix {
    PMReal a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

#pragma once
// Device event records for the bridge's tests: big-endian, as the device client delivers them;
// and event parameter values read from their bytes.

#include <standin/core.h>

#include <cstring>
#include <vector>

namespace zephrin_test {

template<typename T>
T Read(const UInt8* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

struct Record {
    UInt16 code = 0;
    SInt32 value = 0;
    SInt16 x = 0, y = 0, z = 0;
    UInt8 lights = 0;
    UInt16 triggerPoints = 0;
    UInt16 client = 0;
};

inline std::vector<UInt8> RecordBytes(const Record& r, SInt64 stamp)
{
    std::vector<UInt8> b(48, 0);
    auto put = [&](int at, UInt64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = UInt8(v >> (8 * (bytes - 1 - i)));
    };
    put(2, r.client, 2);
    put(4, r.code, 2);
    put(8, UInt32(r.value), 4);
    put(12, UInt64(stamp), 8);
    put(28, r.triggerPoints, 2);
    put(30, UInt16(r.x), 2);
    put(32, UInt16(r.y), 2);
    put(34, UInt16(r.z), 2);
    b[40] = r.lights;
    return b;
}

}

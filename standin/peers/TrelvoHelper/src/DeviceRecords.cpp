/*
 * Builds the 48-byte event record with its fields in big-endian order, and converts event and tilt
 * records to the translated layout by reversing bytes field by field and then in 4-byte words. The
 * event record's offsets are fixed: client id at 2, code at 4, value at 8, the 64-bit timestamp at
 * 12, trigger points at 28, axes at 30 to 35 and the lights flag at 40, with every other byte
 * zero.
 */
#include "DeviceRecords.h"

#include <algorithm>
#include <ctime>

namespace trelvo_helper {

namespace {

// Most significant byte first: 0x1234 written at 4 puts 0x12 at 4 and 0x34 at 5.
void Put16(standin::Bytes& r, std::size_t at, UInt16 v)
{
    r[at] = UInt8(v >> 8);
    r[at + 1] = UInt8(v);
}

void Put32(standin::Bytes& r, std::size_t at, UInt32 v)
{
    for (int i = 0; i < 4; ++i)
        r[at + i] = UInt8(v >> (24 - 8 * i));
}

void Reverse(standin::Bytes& r, std::size_t width, std::initializer_list<std::size_t> offsets)
{
    for (auto at : offsets)
        std::reverse(r.begin() + at, r.begin() + at + width);
}

void ReverseWords(standin::Bytes& r, std::size_t words)
{
    for (std::size_t i = 0; i < words; ++i)
        std::reverse(r.begin() + 4 * i, r.begin() + 4 * i + 4);
}

}

standin::Bytes BuildEventRecord(const DeviceInput& input, UInt16 client_id, bool lights_on, UInt64 timestamp)
{
    standin::Bytes r(48, 0);
    Put16(r, 2, client_id);
    Put16(r, 4, input.code);
    Put32(r, 8, UInt32(input.value));
    Put32(r, 12, UInt32(timestamp >> 32));
    Put32(r, 16, UInt32(timestamp));
    Put16(r, 28, input.trigger_points);
    Put16(r, 30, UInt16(input.x));
    Put16(r, 32, UInt16(input.y));
    Put16(r, 34, UInt16(input.z));
    r[40] = lights_on ? 1 : 0;
    return r;
}

// The client's conversion is a word pass then a field pass; each pass undoes itself, so the
// inverse is the field pass then the word pass.
void ToTranslatedEventRecord(standin::Bytes& r)
{
    Reverse(r, 2, { 0, 2, 4, 6, 28, 30, 32, 34, 36, 38, 42 });
    Reverse(r, 4, { 8, 44 });
    // The 8-byte reversal at 12 treats the two 32-bit timestamp halves as one 64-bit field.
    Reverse(r, 8, { 12 });
    // Twelve 4-byte words cover all 48 bytes of the record.
    ReverseWords(r, 12);
}

void ToTranslatedTiltRecord(standin::Bytes& r)
{
    ReverseTiltFields(r.data());
    // Eight words cover the 32 bytes of a tilt record.
    ReverseWords(r, 8);
}

void ReverseTiltFields(UInt8* r)
{
    for (std::size_t at : { 0, 2 })
        std::reverse(r + at, r + at + 2);
    // Bytes 8 to 11 are left as they are.
    for (std::size_t at : { 4, 12, 16, 20, 24, 28 })
        std::reverse(r + at, r + at + 4);
}

UInt64 MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts are widened to 64 bits before the multiply, so the seconds times 10^9 cannot
    // overflow 32 bits.
    return UInt64(now.tv_sec) * 1000000000u + UInt64(now.tv_nsec);
}

}

#pragma once
// Reading, writing and byte-reversing big-endian fields of byte-exact records.

#include "standin/core.h"

#include <cstddef>
#include <initializer_list>

namespace trelvo_client {

inline void PutBig16(UInt8* record, std::size_t offset, UInt16 value)
{
    record[offset] = UInt8(value >> 8);
    record[offset + 1] = UInt8(value);
}

inline void PutBig32(UInt8* record, std::size_t offset, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = UInt8(value >> (24 - 8 * i));
}

inline UInt16 GetBig16(const UInt8* record, std::size_t offset)
{
    return UInt16((record[offset] << 8) | record[offset + 1]);
}

// Reverses the `width` bytes at each offset.
void ReverseFields(UInt8* record, std::size_t width, std::initializer_list<std::size_t> offsets);
// Reverses every `width`-byte group of the first `count` groups.
void ReverseEach(UInt8* record, std::size_t width, std::size_t count);

}

/*
 * Fixed-width byte groups of a record are turned around in place, which switches fields between
 * big- and little-endian order; offsets and counts are not checked against the record's size.
 */
#include "ByteFields.h"

#include <algorithm>

namespace trelvo_client {

void ReverseFields(UInt8* record, std::size_t width, std::initializer_list<std::size_t> offsets)
{
    for (std::size_t offset : offsets)
        std::reverse(record + offset, record + offset + width);
}

void ReverseEach(UInt8* record, std::size_t width, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::reverse(record + i * width, record + (i + 1) * width);
}

}

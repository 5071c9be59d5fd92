/*
 * Converts C strings to length-prefixed Pascal strings and compares two Pascal strings, with
 * optional ASCII case folding.
 */
#include "standin/core.h"

#include <cstring>

void CopyCStringToPascal(const char* src, unsigned char* dst, std::size_t capacity)
{
    if (!dst || capacity == 0)
        return;
    std::size_t length = src ? std::strlen(src) : 0;
    // The length is capped by the buffer and by 255. A 300-byte source into 256 bytes stores 255
    // bytes, with no terminator.
    if (length > capacity - 1)
        length = capacity - 1;
    if (length > 255)
        length = 255;
    dst[0] = static_cast<unsigned char>(length);
    if (length)
        std::memcpy(dst + 1, src, length);
}

Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean)
{
    if (!a || !b)
        return a == b;
    if (a[0] != b[0])
        return false;
    for (unsigned i = 1; i <= a[0]; ++i) {
        unsigned char x = a[i];
        unsigned char y = b[i];
        // Only ASCII A to Z are folded. Other bytes compare as they are, and the last argument is
        // ignored.
        if (!caseSensitive) {
            if (x >= 'A' && x <= 'Z')
                x = static_cast<unsigned char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = static_cast<unsigned char>(y - 'A' + 'a');
        }
        if (x != y)
            return false;
    }
    return true;
}

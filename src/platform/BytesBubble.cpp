/*
 * Implements the byte buffer. Every block comes from Block, which adds two zeroed bytes past the
 * content. Each constructor, copy and reset keeps that tail, so data() can also be read as
 * terminated text. Assignment and reset build the new block before swapping it in, so a failed
 * allocation leaves the object as it was.
 */
#include "BytesBubble.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace qvx {

namespace {

std::unique_ptr<UInt8[]> Block(unsigned long size)
{
    // The () value-initialises the block, so the content and the tail both start at zero.
    return std::unique_ptr<UInt8[]>(new UInt8[size + 2]());
}

}

BytesBubble::BytesBubble(unsigned long size) : m_size(UInt32(size)), m_data(Block(size))
{
    // Each thread keeps one generator, seeded once from random_device.
    static thread_local std::mt19937 generator{std::random_device{}()};
    for (unsigned long i = 0; i < size; ++i)
        m_data[i] = UInt8(generator());
}

BytesBubble::BytesBubble(const void* bytes, unsigned long size) : m_size(UInt32(size)), m_data(Block(size))
{
    if (bytes && size)
        std::memcpy(m_data.get(), bytes, size);
}

// A width below 8 is raised to 8. For example, value 255 with width 4 gives 8 bytes: "ff" followed
// by zeros.
BytesBubble::BytesBubble(unsigned long value, unsigned long width)
    : m_size(UInt32(std::max(width, 8ul))), m_data(Block(m_size))
{
    // snprintf writes at most m_size characters and its terminator, which lands in the tail.
    std::snprintf(reinterpret_cast<char*>(m_data.get()), size_t(m_size) + 1, "%lx", value);
}

BytesBubble::BytesBubble(const BytesBubble& other) : m_size(other.m_size), m_data(Block(other.m_size))
{
    // Copies the zero tail along with the content.
    std::memcpy(m_data.get(), other.m_data.get(), size_t(m_size) + 2);
}

BytesBubble& BytesBubble::operator=(const BytesBubble& other)
{
    if (this == &other)
        return *this;
    auto block = Block(other.m_size);
    std::memcpy(block.get(), other.m_data.get(), size_t(other.m_size) + 2);
    m_size = other.m_size;
    m_data = std::move(block);
    return *this;
}

BytesBubble::~BytesBubble() = default;

void BytesBubble::reset(unsigned long size, const void* bytes)
{
    auto block = Block(size);
    if (bytes && size)
        std::memcpy(block.get(), bytes, size);
    m_size = UInt32(size);
    m_data = std::move(block);
}

void BytesBubble::copy(const void* bytes, unsigned long count, unsigned int offset)
{
    if (!bytes || offset >= m_size)
        return;
    // Copies are clipped to the content. With size 10, offset 8 and count 5, only 2 bytes land.
    unsigned long room = m_size - offset;
    std::memcpy(m_data.get() + offset, bytes, std::min(count, room));
}

std::string BytesBubble::hexStr() const
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t(m_size) * 2);
    // The tail bytes are not included.
    for (UInt32 i = 0; i < m_size; ++i) {
        text += digits[m_data[i] >> 4];
        text += digits[m_data[i] & 15];
    }
    return text;
}

void BytesBubble::parseCharsAsHexDigits()
{
    const UInt32 n = m_size;
    // Pairs are read from left to right and written over the front. Byte k is written only after
    // pair k, which starts at 2k, has been read. For example, "1aff" becomes 0x1a, 0xff with size
    // 2. A non-hex pair gives 0, or the value of a leading hex digit.
    for (UInt32 k = 0; 2 * k + 1 < n; ++k) {
        char pair[3] = {char(m_data[2 * k]), char(m_data[2 * k + 1]), 0};
        m_data[k] = UInt8(std::strtol(pair, nullptr, 16));
    }
    // Re-zeroes the two bytes after the shortened content to keep the terminator.
    m_size = n / 2;
    m_data[m_size] = 0;
    m_data[m_size + 1] = 0;
}

void BytesBubble::printBytesAsHex(const void* bytes, int count)
{
    auto* p = static_cast<const UInt8*>(bytes);
    for (int i = 0; p && i < count; ++i)
        std::fprintf(stderr, "%02x", p[i]);
    std::fprintf(stderr, "\n");
}

}

#pragma once
// An owned, resizable byte buffer. Two zero bytes always follow the content, so it can also be
// read as a terminated 8-bit or 16-bit text.

#include <standin/core.h>

#include <memory>
#include <string>

namespace qvx {

class BytesBubble {
public:
    // `size` pseudo-random bytes (none for 0).
    explicit BytesBubble(unsigned long size = 0);
    BytesBubble(const void* bytes, unsigned long size);
    // max(width, 8) bytes, zero, with `value` written at the start as "%lx" text (at most size characters).
    BytesBubble(unsigned long value, unsigned long width);
    BytesBubble(const BytesBubble& other);
    BytesBubble& operator=(const BytesBubble& other);
    virtual ~BytesBubble();

    UInt32 size() const { return m_size; }
    UInt8* data() { return m_data.get(); }
    const UInt8* data() const { return m_data.get(); }

    // A new block of `size` bytes, copied from `bytes` when given, else zero.
    void reset(unsigned long size, const void* bytes);
    // Copies into the content at `offset`, never past its end.
    void copy(const void* bytes, unsigned long count, unsigned int offset);
    // Two lower-case hexadecimal digits per byte.
    std::string hexStr() const;
    // Turns hexadecimal text into bytes in place; a last odd character is ignored.
    void parseCharsAsHexDigits();
    // Each byte as "%02x" on standard error, then a line feed.
    static void printBytesAsHex(const void* bytes, int count);

private:
    UInt32 m_size = 0;
    std::unique_ptr<UInt8[]> m_data;
};

}

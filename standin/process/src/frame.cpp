/*
 * Encodes and decodes socket frames: a four-character kind, a 32-bit payload length, then the
 * payload, with both numbers big-endian. FrameReader appends received bytes to one buffer and
 * takes complete frames from a read offset. Compact then erases what was consumed in a single move
 * and gives back the memory of a large, mostly empty buffer. Next is meant to be called until it
 * yields nothing, then Compact.
 */
#include "standin/process/socket.h"

#include <algorithm>
#include <stdexcept>

namespace standin {

void PutU16(Bytes& out, UInt16 value)
{
    out.push_back(UInt8(value >> 8));
    out.push_back(UInt8(value));
}

void PutU32(Bytes& out, UInt32 value)
{
    out.push_back(UInt8(value >> 24));
    out.push_back(UInt8(value >> 16));
    out.push_back(UInt8(value >> 8));
    out.push_back(UInt8(value));
}

UInt16 GetU16(const UInt8* p) { return UInt16((UInt16(p[0]) << 8) | p[1]); }

UInt32 GetU32(const UInt8* p)
{
    // Example: the bytes 00 00 01 02 read as 258.
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

Bytes EncodeFrame(const Frame& frame)
{
    Bytes out;
    out.reserve(8 + frame.payload.size());
    PutU32(out, frame.kind);
    // The reader refuses any length above kMaxFramePayload, so a larger payload is never read
    // back.
    PutU32(out, UInt32(frame.payload.size()));
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

namespace {

// A large buffer left mostly empty is given back, so an idle connection costs little.
constexpr std::size_t kKeptCapacity = 64 * 1024;

}

void FrameReader::Append(const UInt8* bytes, std::size_t size)
{
    const std::size_t needed = m_buffer.size() + size;
    if (needed > m_buffer.capacity()) {
        // Grow as a vector would, but not past the end of the frame being read: a maximal frame
        // then costs its own size, not twice that.
        std::size_t grown = std::max(needed, 2 * m_buffer.capacity());
        // Once the header has arrived, growth stops at the end of the current frame. Example:
        // offset 0, size and capacity 1000, header length 1000, appending 8 bytes gives needed
        // 1008 and doubling 2000, but the cap max(1008, 8 + 1000) reserves only 1008.
        if (pending() >= kFrameHeaderSize) {
            // The length is clamped here, so a huge announced length cannot inflate the
            // reservation; Next rejects such a frame.
            std::size_t length = std::min<std::size_t>(GetU32(m_buffer.data() + m_offset + 4), kMaxFramePayload);
            grown = std::min(grown, std::max(needed, m_offset + kFrameHeaderSize + length));
        }
        m_buffer.reserve(grown);
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
}

std::optional<Frame> FrameReader::Next()
{
    if (pending() < kFrameHeaderSize)
        return std::nullopt;
    const UInt8* header = m_buffer.data() + m_offset;
    UInt32 length = GetU32(header + 4);
    // The offset does not move, so every later Next on this reader throws again.
    if (length > kMaxFramePayload)
        throw std::length_error("frame too long");
    // A partial payload leaves the offset unchanged until more bytes are appended.
    if (pending() < kFrameHeaderSize + length)
        return std::nullopt;
    Frame frame;
    frame.kind = GetU32(header);
    frame.payload.assign(header + kFrameHeaderSize, header + kFrameHeaderSize + length);
    m_offset += kFrameHeaderSize + length;
    return frame;
}

void FrameReader::Compact()
{
    if (m_offset == 0)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_offset));
    m_offset = 0;
    // Example: with a capacity of 1 MiB and 100 KiB left, the size is under a quarter, so the
    // buffer shrinks. A capacity of 64 KiB or less is always kept.
    if (m_buffer.capacity() > kKeptCapacity && m_buffer.size() < m_buffer.capacity() / 4)
        m_buffer.shrink_to_fit();
}

}

#include "standin/process/socket.h"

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
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

Bytes EncodeFrame(const Frame& frame)
{
    Bytes out;
    out.reserve(8 + frame.payload.size());
    PutU32(out, frame.kind);
    PutU32(out, UInt32(frame.payload.size()));
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

std::optional<Frame> DecodeFrame(Bytes& buffer)
{
    if (buffer.size() < 8)
        return std::nullopt;
    UInt32 length = GetU32(buffer.data() + 4);
    if (length > kMaxFramePayload)
        throw std::length_error("frame too long");
    if (buffer.size() < 8 + std::size_t(length))
        return std::nullopt;
    Frame frame;
    frame.kind = GetU32(buffer.data());
    frame.payload.assign(buffer.begin() + 8, buffer.begin() + 8 + length);
    buffer.erase(buffer.begin(), buffer.begin() + 8 + length);
    return frame;
}

}

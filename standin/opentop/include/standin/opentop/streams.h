#pragma once
// Byte streams, a writer that sends text to an output stream, and a buffered reader.

#include "standin/opentop/ref.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ot::io {

using Byte = unsigned char;

class InputStream : public ManagedObject {
public:
    static constexpr long EndOfFile = -1;
    // Up to `length` bytes (at least one when `length` > 0), or EndOfFile. Waits for data;
    // failures throw IOException or one of its kind.
    virtual long read(Byte* buffer, std::size_t length) = 0;
    virtual void close() { }
};

class OutputStream : public ManagedObject {
public:
    // Writes every byte or throws IOException.
    virtual void write(const Byte* data, std::size_t length) = 0;
    virtual void flush() { }
    virtual void close() { }
};

class OutputStreamWriter : public ManagedObject {
public:
    explicit OutputStreamWriter(RefPtr<OutputStream> stream) : m_stream(std::move(stream)) { }
    void write(const std::string& text);
    void flush();
    // Closes the stream underneath (for a socket: the end of this side's data).
    void close();

private:
    RefPtr<OutputStream> m_stream;
    bool m_closed = false;
};

class BufferedReader : public ManagedObject {
public:
    explicit BufferedReader(RefPtr<InputStream> stream, std::size_t bufferSize = 4096);
    // Up to `length` characters: what the buffer holds, else one read of the stream underneath;
    // InputStream::EndOfFile at the end.
    long read(char* buffer, std::size_t length);
    void close();

private:
    RefPtr<InputStream> m_stream;
    std::vector<Byte> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

}

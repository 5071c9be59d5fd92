/*
 * Adapters between text and byte streams. OutputStreamWriter passes a string's bytes unchanged to
 * its stream; once closed, it refuses writes and ignores flushes. BufferedReader serves reads from
 * its own buffer and refills it from the stream only when it is empty.
 */
#include "standin/opentop/streams.h"

#include "standin/opentop/exception.h"

#include <algorithm>
#include <cstring>

namespace ot::io {

void OutputStreamWriter::write(const std::string& text)
{
    if (m_closed)
        throw IOException("writer closed");
    m_stream->write(reinterpret_cast<const Byte*>(text.data()), text.size());
}

void OutputStreamWriter::flush()
{
    if (!m_closed)
        m_stream->flush();
}

void OutputStreamWriter::close()
{
    // A second close does nothing, so the stream is closed once.
    if (m_closed)
        return;
    m_closed = true;
    m_stream->close();
}

// The buffer has at least one byte; with a size of 0, every read would take the bypass path.
BufferedReader::BufferedReader(RefPtr<InputStream> stream, std::size_t bufferSize)
    : m_stream(std::move(stream)), m_buffer(std::max<std::size_t>(bufferSize, 1))
{
}

long BufferedReader::read(char* buffer, std::size_t length)
{
    if (length == 0)
        return 0;
    // With a 4096-byte buffer, an 8192-byte request on an empty buffer goes straight to the
    // stream, while a 100-byte request fills the buffer first.
    if (m_begin == m_end) {
        // A large request bypasses the buffer.
        if (length >= m_buffer.size())
            return m_stream->read(reinterpret_cast<Byte*>(buffer), length);
        const long got = m_stream->read(m_buffer.data(), m_buffer.size());
        if (got == InputStream::EndOfFile)
            return InputStream::EndOfFile;
        m_begin = 0;
        m_end = std::size_t(got);
    }
    // A read returns at most what is buffered: with 50 bytes left and 100 asked for, it returns
    // 50.
    const std::size_t count = std::min(length, m_end - m_begin);
    std::memcpy(buffer, m_buffer.data() + m_begin, count);
    m_begin += count;
    return long(count);
}

void BufferedReader::close()
{
    m_stream->close();
}

}

// Feeds any bytes, split into any reads and ended by the end of the stream or a read time-out, to
// the event server's connection: the greeting goes out first, at most 1023 bytes are taken, and a
// message is dispatched exactly when bytes arrived and the read was not cut short by a time-out.
#include "EventServerConnection.h"

#include <standin/opentop/exception.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ScriptedInput : public ot::io::InputStream {
public:
    ScriptedInput(std::vector<std::string> chunks, bool timesOut) : m_chunks(std::move(chunks)), m_timesOut(timesOut) { }
    long read(ot::io::Byte* buffer, std::size_t length) override
    {
        if (m_next == m_chunks.size()) {
            if (m_timesOut)
                throw ot::InterruptedIOException("Read timed out");
            return EndOfFile;
        }
        std::string& chunk = m_chunks[m_next];
        const std::size_t count = std::min(length, chunk.size());
        std::memcpy(buffer, chunk.data(), count);
        chunk.erase(0, count);
        if (chunk.empty())
            ++m_next;
        return long(count);
    }

private:
    std::vector<std::string> m_chunks;
    std::size_t m_next = 0;
    bool m_timesOut;
};

class RecordingOutput : public ot::io::OutputStream {
public:
    void write(const ot::io::Byte* data, std::size_t length) override
    {
        if (closed)
            std::abort();
        text.append(reinterpret_cast<const char*>(data), length);
    }
    void close() override { closed = true; }
    std::string text;
    bool closed = false;
};

class Dispatcher : public qvx::SocketCommandDispatcher {
public:
    void processSocketCommand(char* message) override
    {
        ++calls;
        received = message;
    }
    int calls = 0;
    std::string received;
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const bool timesOut = provider.ConsumeBool();
    std::vector<std::string> chunks;
    std::string sent;
    while (provider.remaining_bytes() > 0) {
        const std::size_t length = provider.ConsumeIntegralInRange<std::size_t>(1, 700);
        chunks.push_back(provider.ConsumeBytesAsString(length));
        if (chunks.back().empty())
            chunks.pop_back();
        else
            sent += chunks.back();
    }
    auto input = ot::MakeRef<ScriptedInput>(chunks, timesOut);
    auto output = ot::MakeRef<RecordingOutput>();
    ot::io::BufferedReader reader(input);
    ot::io::OutputStreamWriter writer(output);
    Dispatcher app;
    bool timedOut = false;
    try {
        qvx::ServeEventConnection(reader, writer, app);
    } catch (const ot::InterruptedIOException&) {
        timedOut = true;
    }

    const std::size_t taken = std::min(sent.size(), qvx::kDeviceEventMessageMax);
    if (output->text != "Welcome to the Trelvo input device event server 1.5.0\r\n")
        std::abort();
    if (timedOut != (timesOut && sent.size() < qvx::kDeviceEventMessageMax))
        std::abort();
    // The writer ends its side only when the client's stream ended before the cut.
    if (output->closed != (!timesOut && sent.size() < qvx::kDeviceEventMessageMax))
        std::abort();
    const bool dispatched = !timedOut && taken > 0;
    if (app.calls != (dispatched ? 1 : 0))
        std::abort();
    if (dispatched && app.received != std::string(sent.substr(0, taken).c_str()))
        std::abort();
    return 0;
}

#include "EventServerConnection.h"

#include <standin/opentop/format.h>

namespace qvx {

void ServeEventConnection(ot::io::BufferedReader& reader, ot::io::OutputStreamWriter& writer,
                          SocketCommandDispatcher& app)
{
    writer.write(std::string(kDeviceEventGreeting) + ot::LibraryVersion() + "\r\n");
    writer.flush();

    char message[kDeviceEventMessageMax + 1];
    std::size_t collected = 0;
    while (collected < kDeviceEventMessageMax) {
        const long got = reader.read(message + collected, kDeviceEventMessageMax - collected);
        if (got == ot::io::InputStream::EndOfFile) {
            // The sender sees the end of our side at once and need not wait for the dispatch.
            writer.close();
            break;
        }
        collected += std::size_t(got);
    }
    message[collected] = '\0';
    if (collected > 0)
        app.processSocketCommand(message);
}

}

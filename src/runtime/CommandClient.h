#pragma once
// The core's client of the command protocol. A request is the command text ("Kind=argument") on a
// connection of its own, the sending direction then shut down; the reply is "PIResult=<code>".
// Used from one thread; the port of the last target carries over to the next request.

#include <cstdint>
#include <string>

namespace qvx {

// Answered when nothing was done: no target port, nobody listening, no usable reply.
inline constexpr int kCommandFailed = 4;

class CommandClient {
public:
    // The server's result code; -1 when an argument is null; kCommandFailed when the request
    // reached no server or got no reply holding "=". Blocks for up to about 2 seconds.
    int SendMenuCommand(const char* target, const char* command);
    // One exchange on the current port; `reply` is set to the text received and left as it was
    // when the exchange fails.
    void sendMessage(const std::string& request, std::string& reply);

    std::int32_t port() const { return mPort; }

private:
    bool choosePort(const std::string& target, const char* command);

    std::int32_t mPort = -1;
};

}

#pragma once
// What the event server hands each message to; the application object takes this place.

namespace qvx {

class SocketCommandDispatcher {
public:
    virtual ~SocketCommandDispatcher() = default;
    // Called on the connection's own thread, concurrently with other connections; `message` is
    // NUL-terminated and holds 1 to 1023 bytes before the NUL.
    virtual void processSocketCommand(char* message) = 0;
};

}

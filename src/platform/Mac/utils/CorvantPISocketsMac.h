#pragma once
// The command server of a process that performs commands for the core: it listens on the process's
// command port of the loopback interface, on the run loop of the thread that starts it, and hands
// every request (at most 1023 bytes, NUL-terminated) to the process's one callback, answering
// "PIResult=<callback's result>" on the same connection (-1 without a callback). Replies are
// written without waiting: what a client does not take is queued, up to a bound past which the
// connection is closed. Connections of other users are closed unread and counted, with one line a
// minute at most. All state is the class's: one server per process.

#include <standin/cf.h>
#include <standin/events.h>

class PISocketServer {
public:
    using Callback = int (*)(unsigned char* request);

    // A port outside 1-65535 serves nothing. Installs the session-switch handler (once per process).
    PISocketServer(Callback callback, int port);
    virtual ~PISocketServer();
    PISocketServer(const PISocketServer&) = delete;
    PISocketServer& operator=(const PISocketServer&) = delete;

    // True when now listening. False when already started, for a port outside 1-65535, and when the port
    // cannot be bound (then nothing is kept, so a later start may succeed).
    static bool start();
    // Closes the listening socket; connections already accepted go on. Always true.
    static bool stop();

    static void socket_callback(CFSocketRef s, CFSocketCallBackType type, CFDataRef address, const void* data,
                                void* info);
    static void socket_data_callback(CFSocketRef s, CFSocketCallBackType type, CFDataRef address, const void* data,
                                     void* info);

    static OSStatus switchEventsRegister();
    // Session deactivated: stop; activated: wait 200 ticks, then start.
    static OSStatus switchEventsHandler(EventHandlerCallRef call, EventRef event, void* data);

private:
    static int m_port;
    static CFSocketRef m_socket;
    static Callback m_cb;
};

#pragma once
// The command server of a process that performs commands for the core: it listens on the process's
// command port of the loopback interface, on the run loop of the thread that starts it, and hands
// every request (at most 1023 bytes, NUL-terminated) to the process's one callback, answering
// "PIResult=<callback's result>" on the same connection (-1 without a callback). Connections of
// other users are closed unread. All state is the class's: one server per process.

#include <standin/cf.h>
#include <standin/events.h>

class PISocketServer {
public:
    using Callback = int (*)(unsigned char* request);

    // A negative port serves nothing. Installs the session-switch handler (once per process).
    PISocketServer(Callback callback, short port);
    virtual ~PISocketServer();
    PISocketServer(const PISocketServer&) = delete;
    PISocketServer& operator=(const PISocketServer&) = delete;

    // True when now listening. False when already started, for a negative port, and when the port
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
    static short m_port;
    static CFSocketRef m_socket;
    static Callback m_cb;
};

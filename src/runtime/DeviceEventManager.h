#pragma once
// The event server's accept loop: one thread named "DeviceEventManager" that accepts connections on
// a bound server socket and serves each on a DeviceEventHandler thread. Connections from other
// users are closed at once.

#include "EventServerConnection.h"

#include <standin/opentop/socket.h>
#include <standin/opentop/thread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qvx {

class App;

class DeviceEventManager : public ot::Thread {
public:
    // `serverSocket` is bound and has its accept time-out, which is also each connection's read
    // time-out.
    DeviceEventManager(ot::RefPtr<ot::net::ServerSocket> serverSocket, App* app);
    // A server without the application object, handing messages to `dispatch` (probes and tests).
    DeviceEventManager(ot::RefPtr<ot::net::ServerSocket> serverSocket, SocketMessageSink dispatch);

    void run() override;
    // Ends the accept loop from any thread; the loop's thread closes the server socket as it ends,
    // so a join after stop returns at once.
    void stop();
    // Waits until every connection served so far has ended (each ends within its read time-out
    // plus its dispatch), so that nothing dispatches to an application object that is gone.
    void waitForConnections();
    // Called by each connection's handler as it ends.
    void connectionEnded();

private:
    void serve(ot::RefPtr<ot::net::Socket> connection);

    std::atomic<bool> mRunning { false };
    SocketMessageSink mDispatch;
    std::mutex mConnectionsMutex;
    std::condition_variable mConnectionsEnded;
    int mConnections = 0;
    ot::RefPtr<ot::net::ServerSocket> mServerSocket;
};

}

#pragma once
// The event server's accept loop: one thread named "DeviceEventManager" that accepts connections on
// a bound server socket and serves each on a DeviceEventHandler thread. Connections from other
// users are closed at once.

#include "SocketCommandDispatcher.h"

#include <standin/opentop/socket.h>
#include <standin/opentop/thread.h>

#include <atomic>

namespace qvx {

class DeviceEventManager : public ot::Thread {
public:
    // `serverSocket` is bound and has its accept time-out, which is also each connection's read
    // time-out.
    DeviceEventManager(ot::RefPtr<ot::net::ServerSocket> serverSocket, SocketCommandDispatcher* app);

    void run() override;
    // Ends the accept loop from any thread; the loop's thread closes the server socket as it ends,
    // so a join after stop returns at once.
    void stop();

private:
    void serve(ot::RefPtr<ot::net::Socket> connection);

    std::atomic<bool> mRunning { false };
    SocketCommandDispatcher* mApp;
    ot::RefPtr<ot::net::ServerSocket> mServerSocket;
};

}

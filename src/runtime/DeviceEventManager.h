#pragma once
// The event server's accept loop: one thread named "DeviceEventManager" that accepts connections on
// a bound server socket and serves each on a DeviceEventHandler thread. Connections from other
// users, and those whose client is already gone, are closed at once and counted in the trace log.

#include "CountedReport.h"
#include "EventServerConnection.h"

#include <standin/opentop/socket.h>
#include <standin/opentop/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>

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
    // Waits until every connection served so far has ended, so that nothing dispatches to an
    // application object that is gone: at most `limit` in all, then the connections still open are
    // closed without their messages, and the wait goes on only for dispatches already running.
    void waitForConnections(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    // Called by each connection's handler as it ends.
    void connectionEnded(const ot::RefPtr<ot::net::Socket>& connection);
    // Whether a connection's message may still be dispatched.
    bool takesMessages() const { return !mClosingConnections; }

private:
    void serve(ot::RefPtr<ot::net::Socket> connection);
    void traceDueCounts();

    std::atomic<bool> mRunning { false };
    std::atomic<bool> mClosingConnections { false };
    SocketMessageSink mDispatch;
    std::mutex mConnectionsMutex;
    std::condition_variable mConnectionsEnded;
    std::map<ot::net::Socket*, ot::RefPtr<ot::net::Socket>> mConnections;
    ot::RefPtr<ot::net::ServerSocket> mServerSocket;
    CountedReport mRefused { "DeviceEventManager: refused", "connections from other users" };
    CountedReport mGone { "DeviceEventManager: dropped", "connections whose client had already closed them" };
};

}

#include "DeviceEventManager.h"

#include "App.h"
#include "CoreTrace.h"
#include "DeviceEventHandler.h"
#include "PeerUser.h"

#include <standin/opentop/exception.h>

namespace qvx {

DeviceEventManager::DeviceEventManager(ot::RefPtr<ot::net::ServerSocket> serverSocket, App* app)
    : DeviceEventManager(std::move(serverSocket), [app](char* message) { app->processSocketCommand(message); })
{
}

DeviceEventManager::DeviceEventManager(ot::RefPtr<ot::net::ServerSocket> serverSocket, SocketMessageSink dispatch)
    : ot::Thread("DeviceEventManager"), mDispatch(std::move(dispatch)), mServerSocket(std::move(serverSocket))
{
}

void DeviceEventManager::run()
{
    mRunning = true;
    while (mRunning) {
        ot::RefPtr<ot::net::Socket> connection;
        try {
            connection = mServerSocket->accept();
        } catch (const ot::InterruptedIOException&) {
            traceDueCounts();
            continue;
        } catch (const ot::Exception& error) {
            if (mRunning)
                CoreTrace(kTraceLifeCycle, "DeviceEventManager: accept ended: " + error.toString());
            break;
        }
        serve(connection);
    }
    mServerSocket->close();
}

void DeviceEventManager::traceDueCounts()
{
    for (CountedReport* report : { &mRefused, &mGone })
        if (auto line = report->due())
            CoreTrace(kTraceLifeCycle, *line);
}

void DeviceEventManager::serve(ot::RefPtr<ot::net::Socket> connection)
{
    // Checked before the greeting: a client that has it may close at once, and a closed socket
    // no longer tells whose it was.
    const PeerOwner owner = OwnerOfPeer(*connection);
    if (owner != PeerOwner::kOurUser) {
        // Another user can connect as often as it likes: its connections are counted, not each traced.
        if (auto line = (owner == PeerOwner::kGone ? mGone : mRefused).add())
            CoreTrace(kTraceLifeCycle, *line);
        connection->close();
        return;
    }
    traceDueCounts();
    try {
        connection->setSoTimeout(mServerSocket->getSoTimeout());
        auto handler = ot::MakeRef<DeviceEventHandler>(connection, ot::RefPtr<DeviceEventManager>(this), mDispatch);
        {
            std::lock_guard lock(mConnectionsMutex);
            mConnections.emplace(connection.get(), connection);
        }
        try {
            ot::MakeRef<ot::Thread>(handler, "DeviceEventHandler")->start();
        } catch (...) {
            connectionEnded(connection);
            throw;
        }
    } catch (const ot::Exception& error) {
        // One connection that cannot be served does not end the server.
        CoreTrace(kTraceLifeCycle, "DeviceEventManager: connection dropped: " + error.toString());
        connection->close();
    }
}

void DeviceEventManager::stop()
{
    mRunning = false;
    mServerSocket->shutdown();
}

void DeviceEventManager::waitForConnections(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mConnectionsMutex);
    // A client that sends a byte now and then restarts each read's time-out: the wait has its own.
    if (mConnectionsEnded.wait_for(lock, limit, [this] { return mConnections.empty(); }))
        return;
    mClosingConnections = true;
    CoreTrace(kTraceLifeCycle, "DeviceEventManager: closing " + std::to_string(mConnections.size())
                                   + " connections still open at stop");
    for (auto& [raw, connection] : mConnections)
        connection->shutdown();
    mConnectionsEnded.wait(lock, [this] { return mConnections.empty(); });
}

void DeviceEventManager::connectionEnded(const ot::RefPtr<ot::net::Socket>& connection)
{
    std::lock_guard lock(mConnectionsMutex);
    mConnections.erase(connection.get());
    if (mConnections.empty())
        mConnectionsEnded.notify_all();
}

}

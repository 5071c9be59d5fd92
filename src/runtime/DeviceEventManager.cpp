#include "DeviceEventManager.h"

#include "CoreTrace.h"
#include "DeviceEventHandler.h"
#include "PeerUser.h"

#include <standin/opentop/exception.h>

namespace qvx {

DeviceEventManager::DeviceEventManager(ot::RefPtr<ot::net::ServerSocket> serverSocket, SocketCommandDispatcher* app)
    : ot::Thread("DeviceEventManager"), mApp(app), mServerSocket(std::move(serverSocket))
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

void DeviceEventManager::serve(ot::RefPtr<ot::net::Socket> connection)
{
    if (!PeerIsOurUser(*connection)) {
        CoreTrace(kTraceLifeCycle, "DeviceEventManager: refused a connection from another user, port "
                                       + std::to_string(connection->getPort()));
        connection->close();
        return;
    }
    try {
        connection->setSoTimeout(mServerSocket->getSoTimeout());
        auto handler = ot::MakeRef<DeviceEventHandler>(connection, ot::RefPtr<DeviceEventManager>(this), mApp);
        ot::MakeRef<ot::Thread>(handler, "DeviceEventHandler")->start();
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

}

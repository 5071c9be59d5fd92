#pragma once
// Serves one accepted connection of the event server on a thread of its own.

#include "SocketCommandDispatcher.h"

#include <standin/opentop/socket.h>
#include <standin/opentop/thread.h>

namespace qvx {

class DeviceEventManager;

class DeviceEventHandler : public ot::Runnable {
public:
    DeviceEventHandler(ot::RefPtr<ot::net::Socket> socket, ot::RefPtr<DeviceEventManager> manager,
                       SocketCommandDispatcher* app);
    void run() override;

private:
    SocketCommandDispatcher* mApp;
    // Released in reverse order: the socket (closing the connection), then the manager.
    ot::RefPtr<DeviceEventManager> mManager;
    ot::RefPtr<ot::net::Socket> mSocket;
};

}

#include "DeviceEventHandler.h"

#include "DeviceEventManager.h"
#include "EventServerConnection.h"

namespace qvx {

DeviceEventHandler::DeviceEventHandler(ot::RefPtr<ot::net::Socket> socket, ot::RefPtr<DeviceEventManager> manager,
                                       SocketCommandDispatcher* app)
    : mApp(app), mManager(std::move(manager)), mSocket(std::move(socket))
{
}

void DeviceEventHandler::run()
{
    try {
        auto writer = ot::MakeRef<ot::io::OutputStreamWriter>(mSocket->getOutputStream());
        auto reader = ot::MakeRef<ot::io::BufferedReader>(mSocket->getInputStream());
        ServeEventConnection(*reader, *writer, *mApp);
    } catch (...) {
        // A silent or broken client only loses its own message.
    }
}

}

#include "DeviceEventHandler.h"

#include "DeviceEventManager.h"
#include "EventServerConnection.h"

namespace qvx {

DeviceEventHandler::DeviceEventHandler(ot::RefPtr<ot::net::Socket> socket, ot::RefPtr<DeviceEventManager> manager,
                                       SocketMessageSink dispatch)
    : mDispatch(std::move(dispatch)), mManager(std::move(manager)), mSocket(std::move(socket))
{
}

void DeviceEventHandler::run()
{
    try {
        auto writer = ot::MakeRef<ot::io::OutputStreamWriter>(mSocket->getOutputStream());
        auto reader = ot::MakeRef<ot::io::BufferedReader>(mSocket->getInputStream());
        ServeEventConnection(*reader, *writer, [this](char* message) {
            // A connection closed by stop ends as if its client had ended it: its message is dropped.
            if (mManager->takesMessages())
                mDispatch(message);
        });
    } catch (...) {
        // A silent or broken client only loses its own message.
    }
    mManager->connectionEnded(mSocket);
}

}

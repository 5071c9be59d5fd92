/*
 * Sends messages to the local event server over one connection per message, and builds the tagged
 * messages of the four static senders. Each sender traces its name, and its value when it has one,
 * at level 60, then wraps the value in an element named after its tag. sendEvent writes only to a
 * peer of the same user, and traces and swallows anything that goes wrong.
 */
#include "DeviceEventClient.h"

#include "CoreTrace.h"
#include "EventServerPort.h"
#include "PeerUser.h"

#include <standin/opentop/exception.h>
#include <standin/opentop/format.h>
#include <standin/opentop/socket.h>

#include <exception>

namespace qvx {

namespace {

constexpr std::size_t kConnectTimeoutMS = 1000;
constexpr std::size_t kReadTimeoutMS = 1000;

void TraceFailure(const std::string& what)
{
    CoreTrace(kTraceLifeCycle, "sendEvent: " + what);
}

void SendTagged(const char* sender, const char* tag, const char* value)
{
    CoreTrace(kTraceMessages, std::string(sender) + " rec'd: ");
    if (value) {
        CoreTrace(kTraceMessages, value);
        // A menu path "A/B" becomes "<display_menu>A/B</display_menu>"; a null path is sent as an
        // empty element.
        sendEvent(ot::StringUtils::Format("<%s>%s</%s>", tag, value, tag));
    } else {
        // Senders with no value send 1 as the element's text.
        sendEvent(ot::StringUtils::Format("<%s>1</%s>", tag, tag));
    }
}

}

void sendEvent(const std::string& message)
{
    try {
        const int port = DeviceEventServerPort();
        auto socket = ot::net::SocketFactory::GetDefault()->createSocket();
        socket->connect(ot::net::InetAddress::GetByName("localhost"), port, kConnectTimeoutMS);
        // Checked before writing, so the message never goes to a port that another user listens
        // on.
        if (!PeerIsOurUser(*socket))
            throw ot::net::SocketException("port " + std::to_string(port) + " is served by another user");
        auto output = socket->getOutputStream();
        output->write(reinterpret_cast<const ot::io::Byte*>(message.data()), message.size());
        // The server reads until the end of the stream, so closing the output is what ends the
        // message.
        output->close();
        socket->setSoTimeout(kReadTimeoutMS);
        auto input = socket->getInputStream();
        ot::io::Byte discarded[500];
        // The reply is only drained. It ends when the server closes its side, which the server
        // does after reading the message and before dispatching it.
        while (input->read(discarded, sizeof discarded) != ot::io::InputStream::EndOfFile) {
        }
    } catch (const ot::Exception& error) {
        TraceFailure(error.toString());
    } catch (const std::exception& error) {
        TraceFailure(error.what());
    } catch (...) {
        TraceFailure("unrecognized exception");
    }
}

void DeviceEventClient::sendDisplayMenuEvent(const char* menuPath)
{
    SendTagged("DeviceEventClient::sendDisplayMenuEvent", "display_menu", menuPath ? menuPath : "");
}

void DeviceEventClient::sendUpdateCfgEvent(const char* folderList)
{
    SendTagged("DeviceEventClient::sendUpdateCfgEvent", "update_cfg", folderList ? folderList : "");
}

void DeviceEventClient::sendDisableHotKeysEvent()
{
    SendTagged("DeviceEventClient::sendDisableHotKeysEvent", "disable_hotkeys", nullptr);
}

void DeviceEventClient::sendEnableHotKeysEvent()
{
    SendTagged("DeviceEventClient::sendEnableHotKeysEvent", "reenable_hotkeys", nullptr);
}

}

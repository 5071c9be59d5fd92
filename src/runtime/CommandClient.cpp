/*
 * Sends one command text to a local server picked by target name and turns the reply into a
 * number. SendMenuCommand has choosePort set mPort, which persists between calls. sendMessage then
 * connects to localhost on that port within one second and refuses a peer that PeerIsOurUser
 * rejects. It writes the request, closes the output and reads the reply within one second.
 * Failures are printed to standard error and leave the reply empty.
 */
#include "CommandClient.h"

#include "CoreTrace.h"
#include "PeerUser.h"
#include "Platform.h"
#include "QvxUtils.h"

#include <standin/opentop/exception.h>
#include <standin/opentop/socket.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvx {

namespace {

constexpr std::size_t kConnectTimeoutMS = 1000;
constexpr std::size_t kReadTimeoutMS = 1000;
constexpr std::int32_t kSystemPort = 5543;

struct PluginPort {
    const char* target;
    int defaultPort;
    const char* appId;
};

// Target names must match exactly, including case. The port comes from Platform's GetSocketPort,
// given the default port and the id.
constexpr PluginPort kPluginPorts[] = {
    { "Photoshop", 5540, "com.karvesta.trelvo.psplugin" },
    { "Photoshop Elements", 5544, "com.karvesta.trelvo.pseplugin" },
    { "Illustrator", 5541, "com.karvesta.trelvo.ilplugin" },
    { "InDesign", 5542, "com.karvesta.trelvo.InDesign" },
};

void ReportError(int line, const ot::Exception& error)
{
    std::fprintf(stderr, "%s: [%d] %s: %s\n", kOurProductName, line, error.getExceptionType().c_str(),
                 error.getMessage().c_str());
}

// strtol's reading, saturated to 32 bits as the long of the protocol's clients was.
std::int32_t ResultNumber(const char* text)
{
    // Only leading digits are read: "7\n" gives 7, no digits give 0, and "5000000000" clamps to
    // INT32_MAX where long is 64-bit.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return std::int32_t(value);
}

}

bool CommandClient::choosePort(const std::string& target, const char* command)
{
    for (const PluginPort& plugin : kPluginPorts) {
        if (target == plugin.target) {
            mPort = Platform::instance().GetSocketPort(plugin.defaultPort, plugin.appId);
            return true;
        }
    }
    if (target == "_System_") {
        // Any single character of "iTunesCmd" routes to the system port (the kinds of the value
        // commands hold several); otherwise the request follows the previous one.
        if (std::strpbrk(command, "iTunesCmd"))
            mPort = kSystemPort;
        // Fails while no port has been chosen, that is, while mPort is still -1.
        return mPort != -1;
    }
    return false;
}

int CommandClient::SendMenuCommand(const char* target, const char* command)
{
    // Returns -1 for null arguments, kept apart from kCommandFailed, which marks an unknown target
    // or an unreadable reply.
    if (!target || !command) {
        CoreTrace(kTraceMessages, "CommandClient::SendMenuCommand rec'd: NULL");
        return -1;
    }
    CoreTrace(kTraceMessages, "CommandClient::SendMenuCommand rec'd: ");
    CoreTrace(kTraceMessages, target);
    CoreTrace(kTraceMessages, command);
    if (!choosePort(target, command))
        return kCommandFailed;

    const std::string request = command;
    CoreTrace(kTraceMessages, "CommandClient::msg sent=" + request);
    std::string reply;
    sendMessage(request, reply);
    // For example, "result=7" gives 7. An empty reply from a failed exchange has no '=' and gives
    // kCommandFailed.
    const auto equals = reply.find('=');
    if (equals == std::string::npos)
        return kCommandFailed;
    return ResultNumber(reply.c_str() + equals + 1);
}

void CommandClient::sendMessage(const std::string& request, std::string& reply)
{
    if (mPort == -1)
        return;
    ot::RefPtr<ot::net::Socket> socket;
    try {
        socket = ot::net::SocketFactory::GetDefault()->createSocket();
        socket->connect(ot::net::InetAddress::GetByName("localhost"), mPort, kConnectTimeoutMS);
        // A server run by another user is thrown as a socket error, so it takes the same path as a
        // refused connection, alert included.
        if (!PeerIsOurUser(*socket))
            throw ot::net::SocketException("port " + std::to_string(mPort) + " is served by another user");
    } catch (const ot::InterruptedIOException& error) {
        // An interrupted-I/O error is only reported; the socket-error handler below also calls
        // openNoPluginFBAAlert for the port.
        ReportError(__LINE__, error);
        return;
    } catch (const ot::net::SocketException& error) {
        ReportError(__LINE__, error);
        Platform::instance().openNoPluginFBAAlert(mPort);
        return;
    } catch (const ot::Exception& error) {
        ReportError(__LINE__, error);
        return;
    }
    try {
        auto output = socket->getOutputStream();
        output->write(reinterpret_cast<const ot::io::Byte*>(request.data()), request.size());
        output->close();
        socket->setSoTimeout(kReadTimeoutMS);
        char buffer[500] = {};
        // A single read of at most 499 bytes goes into a zeroed buffer, so the text stays
        // terminated. Anything arriving after that read is not seen.
        const long got = socket->getInputStream()->read(reinterpret_cast<ot::io::Byte*>(buffer), sizeof buffer - 1);
        reply = got == ot::io::InputStream::EndOfFile ? std::string() : std::string(buffer);
    } catch (const ot::Exception& error) {
        ReportError(__LINE__, error);
    }
}

}

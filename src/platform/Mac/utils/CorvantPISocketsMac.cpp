#include "CorvantPISocketsMac.h"

#include "PeerUser.h"
#include "QvxUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <netinet/in.h>
#include <unistd.h>

short PISocketServer::m_port = -1;
CFSocketRef PISocketServer::m_socket = nullptr;
PISocketServer::Callback PISocketServer::m_cb = nullptr;

namespace {

constexpr std::size_t kMaxRequest = 1023;
constexpr unsigned long kRestartDelayTicks = 200;

EventHandlerRef sSwitchHandler = nullptr;

void Diagnose(int line, const char* message)
{
    std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, message);
}

// The platform's 16-byte address of 127.0.0.1:port, byte by byte.
CFDataRef CreateLoopbackAddress(short port)
{
    const UInt16 networkPort = htons(UInt16(port));
    const UInt32 networkAddress = htonl(INADDR_LOOPBACK);
    UInt8 bytes[16] = {};
    bytes[0] = sizeof bytes;
    bytes[1] = AF_INET;
    std::memcpy(bytes + 2, &networkPort, sizeof networkPort);
    std::memcpy(bytes + 4, &networkAddress, sizeof networkAddress);
    return CFDataCreate(nullptr, bytes, sizeof bytes);
}

void Schedule(CFSocketRef s)
{
    CFRunLoopSourceRef source = CFSocketCreateRunLoopSource(nullptr, s, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

}

PISocketServer::PISocketServer(Callback callback, short port)
{
    m_port = port;
    m_cb = callback;
    m_socket = nullptr;
    switchEventsRegister();
}

PISocketServer::~PISocketServer()
{
    if (m_socket)
        stop();
}

bool PISocketServer::start()
{
    if (m_socket || m_port < 0)
        return false;
    CFSocketRef s = CFSocketCreate(nullptr, PF_INET, SOCK_STREAM, IPPROTO_TCP, kCFSocketAcceptCallBack,
                                   socket_callback, nullptr);
    if (!s) {
        Diagnose(__LINE__, "PISocketServer::start: no socket");
        return false;
    }
    CFDataRef address = CreateLoopbackAddress(m_port);
    const CFSocketError bound = CFSocketSetAddress(s, address);
    CFRelease(address);
    if (bound != kCFSocketSuccess) {
        char message[80];
        std::snprintf(message, sizeof message, "PISocketServer::start: cannot listen on port %d", int(m_port));
        Diagnose(__LINE__, message);
        CFSocketInvalidate(s);
        CFRelease(s);
        return false;
    }
    m_socket = s;
    Schedule(m_socket);
    return true;
}

bool PISocketServer::stop()
{
    if (m_socket) {
        CFSocketInvalidate(m_socket);
        CFRelease(m_socket);
        m_socket = nullptr;
    }
    return true;
}

void PISocketServer::socket_callback(CFSocketRef, CFSocketCallBackType type, CFDataRef, const void* data, void*)
{
    if (type != kCFSocketAcceptCallBack || !data)
        return;
    const CFSocketNativeHandle handle = *static_cast<const CFSocketNativeHandle*>(data);
    if (handle <= 0)
        return;
    if (!qvx::PeerIsOurUser(handle)) {
        Diagnose(__LINE__, "PISocketServer: refused a connection from another user");
        close(handle);
        return;
    }
    CFSocketRef connection = CFSocketCreateWithNative(nullptr, handle, kCFSocketDataCallBack, socket_data_callback,
                                                      nullptr);
    if (!connection) {
        close(handle);
        return;
    }
    Schedule(connection);
    CFRelease(connection);
}

void PISocketServer::socket_data_callback(CFSocketRef s, CFSocketCallBackType type, CFDataRef, const void* data,
                                          void*)
{
    auto chunk = static_cast<CFDataRef>(data);
    if (type != kCFSocketDataCallBack || !chunk || CFDataGetLength(chunk) == 0)
        return;
    unsigned char request[kMaxRequest + 1];
    const std::size_t length = std::min(std::size_t(CFDataGetLength(chunk)), kMaxRequest);
    std::memcpy(request, CFDataGetBytePtr(chunk), length);
    request[length] = 0;
    int result = -1;
    if (m_cb) {
        try {
            result = m_cb(request);
        } catch (const std::exception& error) {
            Diagnose(__LINE__, error.what());
            result = 4;
        }
    }
    char reply[32];
    const int replyLength = std::snprintf(reply, sizeof reply, "PIResult=%d", result);
    CFDataRef replyData = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(reply), replyLength);
    CFSocketSendData(s, nullptr, replyData, 0);
    CFRelease(replyData);
}

OSStatus PISocketServer::switchEventsRegister()
{
    if (sSwitchHandler)
        return noErr;
    static const EventTypeSpec kinds[] = { { kEventClassSystem, kEventSystemUserSessionDeactivated },
                                           { kEventClassSystem, kEventSystemUserSessionActivated } };
    return InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(switchEventsHandler),
                               sizeof kinds / sizeof kinds[0], kinds, nullptr, &sSwitchHandler);
}

OSStatus PISocketServer::switchEventsHandler(EventHandlerCallRef, EventRef event, void*)
{
    if (GetEventKind(event) == kEventSystemUserSessionDeactivated) {
        stop();
    } else {
        unsigned long finalTicks = 0;
        Delay(kRestartDelayTicks, &finalTicks);
        start();
    }
    return noErr;
}

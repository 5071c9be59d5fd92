#include "CorvantPISocketsMac.h"

#include "CountedReport.h"
#include "PeerUser.h"
#include "QvxUtils.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <sys/socket.h>
#include <exception>
#include <netinet/in.h>
#include <unistd.h>

int PISocketServer::m_port = -1;
CFSocketRef PISocketServer::m_socket = nullptr;
PISocketServer::Callback PISocketServer::m_cb = nullptr;

namespace {

constexpr std::size_t kMaxRequest = 1023;
constexpr unsigned long kRestartDelayTicks = 200;
// Replies a client has not taken yet: a few hundred; a connection that lets more pile up is closed.
constexpr std::size_t kMaxQueuedReplyBytes = 16 * 1024;
constexpr int kReplySocketBufferBytes = 16 * 1024;
constexpr EventTimerInterval kFlushInterval = 0.05;

EventHandlerRef sSwitchHandler = nullptr;

// Replies waiting for their connection to take them, by connection (each one retained meanwhile).
// Main thread only, as the whole server.
std::map<CFSocketRef, std::string> sQueuedReplies;
EventLoopTimerRef sFlushTimer = nullptr;

// Connections refused, said at most once a minute in event-loop time; the timer says the ones
// counted after a line when their minute is over. A client of our own that closed before it was
// accepted can no longer be told from another user's, and is counted apart, as the event server does.
struct RefusalCount {
    qvx::CountedReport report;
    EventLoopTimerRef timer = nullptr;
};
RefusalCount sOtherUsers { { "PISocketServer: refused", "connections from other users" } };
RefusalCount sGone { { "PISocketServer: dropped", "connections whose client had already closed them" } };

void Diagnose(int line, const char* message)
{
    std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, message);
}

// The platform's 16-byte address of 127.0.0.1:port, byte by byte.
CFDataRef CreateLoopbackAddress(int port)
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

void ForgetQueue(std::map<CFSocketRef, std::string>::iterator queued)
{
    CFSocketRef connection = queued->first;
    sQueuedReplies.erase(queued);
    CFRelease(connection);
}

void Disconnect(std::map<CFSocketRef, std::string>::iterator queued)
{
    CFSocketRef connection = queued->first;
    CFSocketInvalidate(connection);
    ForgetQueue(queued);
}

// Writes what the connection takes without waiting; false when the connection is broken.
bool WriteQueued(CFSocketRef connection, std::string& bytes)
{
    const int fd = CFSocketGetNative(connection);
    while (!bytes.empty()) {
        const ssize_t sent = fd < 0 ? -1 : ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        bytes.erase(0, std::size_t(sent));
    }
    return true;
}

void FlushQueuedReplies(EventLoopTimerRef, void*)
{
    for (auto queued = sQueuedReplies.begin(); queued != sQueuedReplies.end();) {
        auto next = std::next(queued);
        if (!WriteQueued(queued->first, queued->second))
            Disconnect(queued);
        else if (queued->second.empty())
            ForgetQueue(queued);
        queued = next;
    }
    if (sQueuedReplies.empty() && sFlushTimer) {
        RemoveEventLoopTimer(sFlushTimer);
        sFlushTimer = nullptr;
    }
}

// A reply is never written with a blocking send: a client that does not read must not hold the
// host's main thread.
void Reply(CFSocketRef connection, const char* reply, std::size_t length)
{
    auto queued = sQueuedReplies.find(connection);
    if (queued == sQueuedReplies.end()) {
        std::string bytes(reply, length);
        if (!WriteQueued(connection, bytes)) {
            CFSocketInvalidate(connection);
            return;
        }
        if (bytes.empty())
            return;
        CFRetain(connection);
        queued = sQueuedReplies.emplace(connection, std::move(bytes)).first;
    } else {
        queued->second.append(reply, length);
    }
    if (queued->second.size() > kMaxQueuedReplyBytes) {
        Diagnose(__LINE__, "PISocketServer: closed a connection that does not read its replies");
        Disconnect(queued);
        return;
    }
    if (!sFlushTimer)
        InstallEventLoopTimer(GetCurrentEventLoop(), kFlushInterval, kFlushInterval,
                              NewEventLoopTimerUPP(FlushQueuedReplies), nullptr, &sFlushTimer);
}

qvx::CountedReport::Time EventLoopNow()
{
    return qvx::CountedReport::Time(GetCurrentEventTime());
}

void ReportPendingRefusals(EventLoopTimerRef timer, void* count);

void ArmRefusalTimer(RefusalCount& count, qvx::CountedReport::Time now)
{
    const auto dueAt = count.report.dueAt();
    if (count.timer || !dueAt)
        return;
    InstallEventLoopTimer(GetCurrentEventLoop(), std::max(0.0, (*dueAt - now).count()), 0,
                          NewEventLoopTimerUPP(ReportPendingRefusals), &count, &count.timer);
}

void ReportPendingRefusals(EventLoopTimerRef timer, void* data)
{
    RefusalCount& count = *static_cast<RefusalCount*>(data);
    RemoveEventLoopTimer(timer);
    count.timer = nullptr;
    const auto now = EventLoopNow();
    if (const auto line = count.report.due(now))
        Diagnose(__LINE__, line->c_str());
    else
        ArmRefusalTimer(count, now); // woke a rounding error early
}

// A client may connect as often as it likes: one line a minute at most, whatever it does.
void CountRefusal(RefusalCount& count)
{
    const auto now = EventLoopNow();
    if (const auto line = count.report.add(now))
        Diagnose(__LINE__, line->c_str());
    else
        ArmRefusalTimer(count, now);
}

}

PISocketServer::PISocketServer(Callback callback, int port)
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
    if (m_socket || m_port < 1 || m_port > 65535)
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
    if (const qvx::PeerOwner owner = qvx::OwnerOfPeer(handle); owner != qvx::PeerOwner::kOurUser) {
        close(handle);
        CountRefusal(owner == qvx::PeerOwner::kGone ? sGone : sOtherUsers);
        return;
    }
    // Replies are a few bytes each: a small kernel buffer finds a client that does not read them
    // within seconds rather than megabytes later.
    const int replyBuffer = kReplySocketBufferBytes;
    setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &replyBuffer, sizeof replyBuffer);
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
    if (type != kCFSocketDataCallBack || !chunk)
        return;
    if (CFDataGetLength(chunk) == 0) {
        // The peer is gone: so are the replies it did not take.
        if (const auto queued = sQueuedReplies.find(s); queued != sQueuedReplies.end())
            ForgetQueue(queued);
        return;
    }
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
    Reply(s, reply, std::size_t(replyLength));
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

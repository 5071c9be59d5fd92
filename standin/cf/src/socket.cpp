// CF sockets over POSIX sockets, serviced by the run loop through a descriptor source.

#include <standin/cf/object.h>
#include <standin/cf/socket.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace standin::cf;

namespace {

// Registered on the first call; the function-local static makes that happen once even with
// concurrent callers.
CFTypeID SocketTypeID()
{
    static const CFTypeID id = RegisterType("CFSocket");
    return id;
}

// Address blobs hold a length byte, the family byte, the port in bytes 2 and 3 and the IPv4
// address in bytes 4 to 7, both as stored in sockaddr_in, with the rest zero.
constexpr CFIndex kAddressSize = 16;
// Each readiness reads at most this much with one recv; further data is left for later turns.
constexpr std::size_t kReadChunk = 16 * 1024;

}

// Owns fd: it is closed in the destructor unless invalidation already closed it and set it to -1.
struct OpaqueCFSocket : Object {
    OpaqueCFSocket(int descriptor, CFOptionFlags types, CFSocketCallBack call, const CFSocketContext* ctx)
        : Object(SocketTypeID()), fd(descriptor), callBackTypes(types), callout(call)
    {
        if (ctx) {
            context = *ctx;
            if (context.retain)
                context.info = const_cast<void*>(context.retain(context.info));
        }
    }
    ~OpaqueCFSocket() override
    {
        if (fd >= 0)
            ::close(fd);
        if (context.release)
            context.release(context.info);
    }

    int fd;
    const CFOptionFlags callBackTypes;
    const CFSocketCallBack callout;
    CFSocketContext context{};
    std::atomic<bool> valid{true};
    // Created on the first CFSocketCreateRunLoopSource and shared by later calls.
    CFRunLoopSourceRef source = nullptr;
};

namespace {

// An invalidated socket is treated like a bad reference, so every public call on it fails or does
// nothing.
OpaqueCFSocket* AsSocket(CFSocketRef s)
{
    auto* socket = CastMutable<OpaqueCFSocket>(s, SocketTypeID());
    return socket && socket->valid ? socket : nullptr;
}

// Only single call-back types are accepted, not combinations of them.
bool SupportedCallBacks(CFOptionFlags types)
{
    return types == kCFSocketNoCallBack || types == kCFSocketAcceptCallBack || types == kCFSocketDataCallBack;
}

// Anything but a 16-byte IPv4 blob gives nullopt.
std::optional<sockaddr_in> ToSockaddr(CFDataRef address)
{
    if (!address || CFDataGetLength(address) != kAddressSize)
        return std::nullopt;
    const UInt8* bytes = CFDataGetBytePtr(address);
    if (bytes[0] != kAddressSize || bytes[1] != AF_INET)
        return std::nullopt;
    sockaddr_in result{};
    result.sin_family = AF_INET;
    std::memcpy(&result.sin_port, bytes + 2, 2);
    std::memcpy(&result.sin_addr.s_addr, bytes + 4, 4);
    return result;
}

CFDataRef FromSockaddr(const sockaddr_in& address)
{
    UInt8 bytes[kAddressSize] = {};
    bytes[0] = kAddressSize;
    bytes[1] = AF_INET;
    std::memcpy(bytes + 2, &address.sin_port, 2);
    std::memcpy(bytes + 4, &address.sin_addr.s_addr, 4);
    return CFDataCreate(nullptr, bytes, kAddressSize);
}

// Serves getsockname and getpeername alike; null on error or a non-IPv4 name, as for a socket with
// no peer.
CFDataRef CopyName(int fd, int (*get)(int, sockaddr*, socklen_t*))
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (get(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
        return nullptr;
    return FromSockaddr(address);
}

// After CFSocketSetAddress the listening descriptor is non-blocking, so a connection already gone
// makes accept4 fail and the turn end quietly. The callout receives the new descriptor; with no
// callout it is closed at once.
void Accept(OpaqueCFSocket* socket)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int connection = accept4(socket->fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    if (!socket->callout) {
        ::close(connection);
        return;
    }
    CFDataRef address = FromSockaddr(peer);
    CFSocketNativeHandle handle = connection;
    socket->callout(socket, kCFSocketAcceptCallBack, address, &handle, socket->context.info);
    CFRelease(address);
}

// Retries on EINTR and treats EAGAIN or EWOULDBLOCK as nothing to read. End of stream or an error
// still reaches the callout as empty data and then invalidates the socket; a peer that closes
// gives recv 0, an empty CFData, then invalidation.
void ReadChunk(OpaqueCFSocket* socket)
{
    UInt8 buffer[kReadChunk];
    ssize_t got;
    do {
        got = recv(socket->fd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    const bool ended = got <= 0;
    CFDataRef data = CFDataCreate(nullptr, buffer, ended ? 0 : CFIndex(got));
    CFDataRef address = CopyName(socket->fd, getpeername);
    if (socket->callout)
        socket->callout(socket, kCFSocketDataCallBack, address, data, socket->context.info);
    if (address)
        CFRelease(address);
    CFRelease(data);
    if (ended)
        CFSocketInvalidate(socket);
}

void Service(OpaqueCFSocket* socket)
{
    // The retain keeps the socket alive while the callout may invalidate or release it.
    CFRetain(socket);
    if (socket->valid) {
        if (socket->callBackTypes == kCFSocketAcceptCallBack)
            Accept(socket);
        else if (socket->callBackTypes == kCFSocketDataCallBack)
            ReadChunk(socket);
    }
    CFRelease(socket);
}

bool SetBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// The timeout is rounded up to whole milliseconds, so 0.0015 s waits 2 ms; SO_ERROR then tells
// whether the connection succeeded.
CFSocketError WaitConnected(int fd, CFTimeInterval timeout)
{
    pollfd waiting{fd, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&waiting, 1, int(std::ceil(timeout * 1000.0)));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return kCFSocketTimeout;
    int error = 0;
    socklen_t length = sizeof error;
    if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return kCFSocketError;
    return kCFSocketSuccess;
}

}

CFTypeID CFSocketGetTypeID() { return SocketTypeID(); }

// A family or type of 0 or less defaults to IPv4 stream; anything else, or unsupported call-back
// types, gives null, and a negative protocol becomes 0.
CFSocketRef CFSocketCreate(CFAllocatorRef, SInt32 protocolFamily, SInt32 socketType, SInt32 protocol,
    CFOptionFlags callBackTypes, CFSocketCallBack callout, const CFSocketContext* context)
{
    if (protocolFamily <= 0)
        protocolFamily = PF_INET;
    if (socketType <= 0)
        socketType = SOCK_STREAM;
    if (protocolFamily != PF_INET || socketType != SOCK_STREAM || !SupportedCallBacks(callBackTypes))
        return nullptr;
    const int fd = ::socket(PF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol < 0 ? 0 : protocol);
    if (fd < 0)
        return nullptr;
    return new OpaqueCFSocket(fd, callBackTypes, callout, context);
}

// The socket takes the descriptor: it is closed on invalidation or destruction.
CFSocketRef CFSocketCreateWithNative(CFAllocatorRef, CFSocketNativeHandle sock, CFOptionFlags callBackTypes,
    CFSocketCallBack callout, const CFSocketContext* context)
{
    if (sock < 0 || !SupportedCallBacks(callBackTypes))
        return nullptr;
    return new OpaqueCFSocket(sock, callBackTypes, callout, context);
}

// Binding also starts listening, so a socket given an address here becomes a listener.
CFSocketError CFSocketSetAddress(CFSocketRef s, CFDataRef address)
{
    OpaqueCFSocket* socket = AsSocket(s);
    const auto target = ToSockaddr(address);
    if (!socket || !target)
        return kCFSocketError;
    const int on = 1;
    setsockopt(socket->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(socket->fd, reinterpret_cast<const sockaddr*>(&*target), sizeof *target) != 0)
        return kCFSocketError;
    // Not blocking, so that a connection dropped before it is accepted cannot stall the loop.
    if (listen(socket->fd, SOMAXCONN) != 0 || !SetBlocking(socket->fd, false))
        return kCFSocketError;
    return kCFSocketSuccess;
}

// A timeout of 0 connects blocking, retrying on EINTR. A positive one connects non-blocking, waits
// up to the timeout and restores blocking mode; a negative one returns success while the connect
// is still in progress and leaves the descriptor non-blocking.
CFSocketError CFSocketConnectToAddress(CFSocketRef s, CFDataRef address, CFTimeInterval timeout)
{
    OpaqueCFSocket* socket = AsSocket(s);
    const auto target = ToSockaddr(address);
    if (!socket || !target)
        return kCFSocketError;
    const auto* name = reinterpret_cast<const sockaddr*>(&*target);
    if (timeout == 0.0) {
        int result;
        do {
            result = connect(socket->fd, name, sizeof *target);
        } while (result < 0 && errno == EINTR);
        return result == 0 ? kCFSocketSuccess : kCFSocketError;
    }
    if (!SetBlocking(socket->fd, false))
        return kCFSocketError;
    CFSocketError result = kCFSocketSuccess;
    if (connect(socket->fd, name, sizeof *target) != 0) {
        if (errno != EINPROGRESS)
            result = kCFSocketError;
        else if (timeout > 0.0)
            result = WaitConnected(socket->fd, timeout);
    }
    if (timeout > 0.0)
        SetBlocking(socket->fd, true);
    return result;
}

CFSocketError CFSocketSendData(CFSocketRef s, CFDataRef address, CFDataRef data, CFTimeInterval timeout)
{
    OpaqueCFSocket* socket = AsSocket(s);
    // Only connected sending is supported: a non-null address fails.
    if (!socket || address || !data)
        return kCFSocketError;
    timeval limit{};
    // A timeout of 1.25 gives 1 s and 250000 µs; 0 or less leaves both zero, which SO_SNDTIMEO
    // takes as no limit.
    if (timeout > 0.0) {
        limit.tv_sec = time_t(timeout);
        limit.tv_usec = suseconds_t((timeout - double(limit.tv_sec)) * 1e6);
    }
    setsockopt(socket->fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const UInt8* bytes = CFDataGetBytePtr(data);
    std::size_t left = std::size_t(CFDataGetLength(data));
    while (left > 0) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE; partial
        // sends advance until every byte is out, and a send timeout returns kCFSocketTimeout.
        const ssize_t sent = send(socket->fd, bytes, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? kCFSocketTimeout : kCFSocketError;
        bytes += sent;
        left -= std::size_t(sent);
    }
    return kCFSocketSuccess;
}

CFRunLoopSourceRef CFSocketCreateRunLoopSource(CFAllocatorRef, CFSocketRef s, CFIndex)
{
    OpaqueCFSocket* socket = AsSocket(s);
    if (!socket)
        return nullptr;
    // One source per socket; each call adds a retain to it for the caller to release.
    if (!socket->source) {
        // The source holds the socket until either is invalidated.
        CFRetain(socket);
        socket->source = CreateFdSource(socket->fd, POLLIN, [socket](short) { Service(socket); },
            [socket] { CFRelease(socket); });
    }
    CFRetain(socket->source);
    return socket->source;
}

CFSocketNativeHandle CFSocketGetNative(CFSocketRef s)
{
    OpaqueCFSocket* socket = AsSocket(s);
    return socket ? socket->fd : -1;
}

void CFSocketInvalidate(CFSocketRef s)
{
    OpaqueCFSocket* socket = AsSocket(s);
    // exchange lets only the first call go on, so the source is invalidated and the descriptor
    // closed once.
    if (!socket || socket->valid.exchange(false) == false)
        return;
    // The retain keeps the socket alive while invalidating the source runs its on_invalidate,
    // which drops the source's hold on the socket.
    CFRetain(socket);
    if (CFRunLoopSourceRef source = socket->source) {
        socket->source = nullptr;
        CFRunLoopSourceInvalidate(source);
        CFRelease(source);
    }
    ::close(socket->fd);
    // Set to -1 so the destructor does not close it again.
    socket->fd = -1;
    CFRelease(socket);
}

Boolean CFSocketIsValid(CFSocketRef s)
{
    return AsSocket(s) != nullptr;
}

CFDataRef CFSocketCopyAddress(CFSocketRef s)
{
    OpaqueCFSocket* socket = AsSocket(s);
    return socket ? CopyName(socket->fd, getsockname) : nullptr;
}

CFDataRef CFSocketCopyPeerAddress(CFSocketRef s)
{
    OpaqueCFSocket* socket = AsSocket(s);
    return socket ? CopyName(socket->fd, getpeername) : nullptr;
}

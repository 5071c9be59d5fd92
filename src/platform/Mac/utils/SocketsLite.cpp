#include "SocketsLite.h"

#include "PeerUser.h"
#include "QvxUtils.h"

#include <standin/events.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

namespace {

constexpr CFTimeInterval kConnectTimeout = 1.0;
// The event client's time-out: a listener that never greets does not keep the connection.
constexpr EventTimerInterval kGreetingTimeout = 2.0;

// The sockets still waiting for their greeting, with the timer that gives up on each. The timer
// owns nothing: every way a socket ends passes through its data call-back, which removes it.
struct GreetingWaits {
    std::mutex mutex;
    std::map<CFSocketRef, EventLoopTimerRef> timers;
};

GreetingWaits& Waits()
{
    static GreetingWaits waits;
    return waits;
}

void StopWaitingForGreeting(CFSocketRef s)
{
    GreetingWaits& waits = Waits();
    std::lock_guard lock(waits.mutex);
    if (auto found = waits.timers.find(s); found != waits.timers.end()) {
        RemoveEventLoopTimer(found->second);
        waits.timers.erase(found);
    }
}

void GiveUpWaitingForGreeting(EventLoopTimerRef, void* socket)
{
    auto* s = static_cast<CFSocketRef>(socket);
    StopWaitingForGreeting(s);
    CFSocketInvalidate(s);
}

void WaitForGreeting(CFSocketRef s)
{
    GreetingWaits& waits = Waits();
    std::lock_guard lock(waits.mutex);
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(GetCurrentEventLoop(), kGreetingTimeout, 0, GiveUpWaitingForGreeting, s, &timer) == noErr)
        waits.timers[s] = timer;
    else
        CFSocketInvalidate(s); // unbounded waiting is worse than a reset
}

// The platform's 16-byte form: length, family, port and address as they lie in memory, zeros.
CFDataRef CreateAddressData(const sockaddr_in& address)
{
    UInt8 bytes[16] = {};
    bytes[0] = sizeof bytes;
    bytes[1] = AF_INET;
    std::memcpy(bytes + 2, &address.sin_port, sizeof address.sin_port);
    std::memcpy(bytes + 4, &address.sin_addr.s_addr, sizeof address.sin_addr.s_addr);
    return CFDataCreate(nullptr, bytes, sizeof bytes);
}

CFSocketError ConnectAndSend(CFSocketRef s, const sockaddr_in& address, const char* text)
{
    CFDataRef addressData = CreateAddressData(address);
    CFSocketError result = CFSocketConnectToAddress(s, addressData, kConnectTimeout);
    CFRelease(addressData);
    if (result != kCFSocketSuccess)
        return result;
    // A listener of another user counts as nobody listening.
    if (!qvx::PeerIsOurUser(CFSocketGetNative(s))) {
        std::fprintf(stderr, "%s: [%d] SocketSend: port %d is served by another user\n", kOurProductName, __LINE__,
                     int(ntohs(address.sin_port)));
        return kCFSocketError;
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text), CFIndex(std::strlen(text)));
    result = CFSocketSendData(s, nullptr, data, 0);
    CFRelease(data);
    return result;
}

}

void dealWithData(CFSocketRef s, CFSocketCallBackType, CFDataRef, const void*, void*)
{
    StopWaitingForGreeting(s);
    CFSocketInvalidate(s);
}

namespace qvx {

int InitSockaddr(sockaddr_in* address, int port, const char* host)
{
    if (!address || port < 0 || port > 65535)
        return -1;
    if (!host)
        host = "localhost";
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        std::fprintf(stderr, "%s: [%d] No such host: %s\n", kOurProductName, __LINE__, host);
        return -1;
    }
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    address->sin_port = htons(std::uint16_t(port));
    freeaddrinfo(found);
    return 0;
}

CFSocketError SocketSend(const char* text, int port, const char* host)
{
    if (!text)
        text = "";
    CFSocketRef s = CFSocketCreate(nullptr, 0, 0, 0, kCFSocketDataCallBack, dealWithData, nullptr);
    if (!s)
        return kCFSocketError;
    sockaddr_in address {};
    CFSocketError result = InitSockaddr(&address, port, host) == 0 ? ConnectAndSend(s, address, text) : kCFSocketError;
    if (result != kCFSocketSuccess) {
        CFSocketInvalidate(s);
        CFRelease(s);
        return result;
    }
    // The greeting closes the connection once the loop reads it; closing before would reset it.
    CFRunLoopSourceRef source = CFSocketCreateRunLoopSource(nullptr, s, 0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
    WaitForGreeting(s);
    CFRelease(s);
    return result;
}

}

#pragma once
// Core Foundation sockets: real IPv4 stream sockets serviced by the thread's run loop.
//
// Addresses are CFData in the platform's 16-byte form, written byte by byte: length byte (16),
// family (AF_INET), port (network order), address (network order), 8 zero bytes.
// Call-backs run on the thread of the run loop that holds the socket's source:
// - accept: the listening socket accepted a connection; `data` points to its native handle,
//   which the call-back then owns; `address` is the peer's address.
// - data: a chunk was read; `data` is the CFData of that chunk. At the end of the stream (or a
//   reset) the chunk is empty, and the socket is invalidated after the call-back.
// Other call-back kinds are not provided: asking for one makes creation fail.

#include <standin/cf/base.h>
#include <standin/cf/property_list.h>
#include <standin/cf/run_loop.h>

struct OpaqueCFSocket;
using CFSocketRef = OpaqueCFSocket*;
using CFSocketNativeHandle = int;

enum CFSocketCallBackType : CFOptionFlags {
    kCFSocketNoCallBack = 0,
    kCFSocketAcceptCallBack = 2,
    kCFSocketDataCallBack = 3,
};

using CFSocketError = CFIndex;
enum : CFSocketError {
    kCFSocketSuccess = 0,
    kCFSocketError = -1,
    kCFSocketTimeout = -2,
};

struct CFSocketContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

using CFSocketCallBack = void (*)(CFSocketRef s, CFSocketCallBackType type, CFDataRef address, const void* data,
    void* info);

CFTypeID CFSocketGetTypeID();
// Family and type 0 (or less) mean PF_INET and SOCK_STREAM; anything else gives null.
CFSocketRef CFSocketCreate(CFAllocatorRef allocator, SInt32 protocolFamily, SInt32 socketType, SInt32 protocol,
    CFOptionFlags callBackTypes, CFSocketCallBack callout, const CFSocketContext* context);
// Takes over `sock`: it is closed when the socket is invalidated.
CFSocketRef CFSocketCreateWithNative(CFAllocatorRef allocator, CFSocketNativeHandle sock, CFOptionFlags callBackTypes,
    CFSocketCallBack callout, const CFSocketContext* context);
// Binds (reusing an address left in time-wait) and listens; kCFSocketError when the port is taken.
CFSocketError CFSocketSetAddress(CFSocketRef s, CFDataRef address);
// timeout < 0: starts the connection without waiting; 0: waits as long as the system does;
// > 0: kCFSocketTimeout when not connected within that many seconds.
CFSocketError CFSocketConnectToAddress(CFSocketRef s, CFDataRef address, CFTimeInterval timeout);
// Sends all of `data` on the connected socket (`address` must be null); timeout 0 waits as long as
// needed, > 0 gives kCFSocketTimeout when the peer does not take the data in time.
CFSocketError CFSocketSendData(CFSocketRef s, CFDataRef address, CFDataRef data, CFTimeInterval timeout);
// The socket's one source (a new reference each call); it keeps the socket alive until the
// socket is invalidated.
CFRunLoopSourceRef CFSocketCreateRunLoopSource(CFAllocatorRef allocator, CFSocketRef s, CFIndex order);
// -1 once invalidated.
CFSocketNativeHandle CFSocketGetNative(CFSocketRef s);
// Removes the source from every loop and closes the native socket.
void CFSocketInvalidate(CFSocketRef s);
Boolean CFSocketIsValid(CFSocketRef s);
// Null when the socket has no such address.
CFDataRef CFSocketCopyAddress(CFSocketRef s);
CFDataRef CFSocketCopyPeerAddress(CFSocketRef s);

#pragma once
// The one-shot sender the command targets use to tell the core's event server something
// ("set_initial_value"). The message goes out at once; the socket then waits on the calling
// thread's run loop for the server's greeting, which closes it, so that thread's loop must run.
// Without a greeting within 2 s the connection is closed all the same.

#include <standin/cf.h>

#include <netinet/in.h>

namespace qvx {

// Sends `text` (null: nothing) once to host:port (null host: "localhost"). kCFSocketSuccess when
// sent; kCFSocketError when the host is unknown, nobody of this user listens or the send fails;
// kCFSocketTimeout when the connection is not made within 1000 ms.
CFSocketError SocketSend(const char* text, int port, const char* host);

// Fills an IPv4 address for host:port (null host: "localhost"); 0, or -1 for a null address, a
// port outside 0...65535 or an unknown host (with a line on standard error).
int InitSockaddr(sockaddr_in* address, int port, const char* host);

}

// The sender's data call-back: the first data (or the end of the stream) closes the connection.
void dealWithData(CFSocketRef s, CFSocketCallBackType type, CFDataRef address, const void* data, void* info);

#pragma once

#include <standin/url.h>

#include <sys/socket.h>

namespace standin::url {

void RecordTransfer(TransferRecord record);
void CountRefusal();
// Whether a socket address is a loopback one (IPv4 127/8, ::1, or 127/8 mapped into IPv6).
bool IsLoopbackAddress(const sockaddr* address);

}

/*
 * Converts between IPv4 text and host-order numbers with inet_pton and inet_ntop.
 */
#include "standin/opentop/exception.h"
#include "standin/opentop/socket.h"

#include <arpa/inet.h>

namespace ot::net {

InetAddress InetAddress::GetByName(const std::string& host)
{
    if (host == "localhost")
        return Loopback();
    in_addr address {};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1)
        return InetAddress(ntohl(address.s_addr));
    throw UnknownHostException(host);
}

std::string InetAddress::getHostAddress() const
{
    in_addr address { htonl(m_address) };
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}

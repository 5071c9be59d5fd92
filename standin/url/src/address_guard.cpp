/*
 * Decides whether a URL may be loaded before any name look-up or connection. It parses the URL
 * with libcurl's URL API, accepts only http and https, and sorts the host text into loopback,
 * another name, or another literal address. The URL is then allowed or refused by fixed rules, and
 * each refusal made while the guard is on is counted. IsLoopbackAddress applies the same 127/8,
 * ::1 and mapped-127 rules to socket addresses, so a host passed here by name is held to the same
 * test when the transfer code opens its socket. GuardEnabled reads the environment on every call.
 */
#include "internal.h"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>

namespace standin::url {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

bool Parse(const std::string& text, UrlParts& parts)
{
    CURLU* handle = curl_url();
    if (!handle)
        return false;
    bool ok = false;
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
            && curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            parts.scheme = Lower(scheme);
            parts.host = host;
            // A URL that parses but has no host fails here, so CheckURL reports it as
            // kUnsupportedURL.
            ok = !parts.host.empty();
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(handle);
    return ok;
}

enum class HostKind { Loopback, OtherName, OtherAddress };

HostKind Classify(std::string host)
{
    host = Lower(std::move(host));
    // A trailing root dot is dropped, so "localhost." and "LOCALHOST" both match as loopback.
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    if (host == "localhost")
        return HostKind::Loopback;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr address6;
        if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address6) != 1)
            return HostKind::OtherName;
        sockaddr_in6 socket6 {};
        socket6.sin6_family = AF_INET6;
        socket6.sin6_addr = address6;
        return IsLoopbackAddress(reinterpret_cast<const sockaddr*>(&socket6)) ? HostKind::Loopback
                                                                              : HostKind::OtherAddress;
    }
    // inet_pton reads only the four-part dotted form, so text such as "2130706433" or "0x7f.1"
    // falls through to the numeric-looking test and is classed as another address, never as
    // loopback.
    in_addr address4;
    if (inet_pton(AF_INET, host.c_str(), &address4) == 1)
        return (ntohl(address4.s_addr) >> 24) == 127 ? HostKind::Loopback : HostKind::OtherAddress;
    // Anything that looks numeric but is no address we read is still refused as an address.
    if (!host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'x'; })
        && std::isdigit(static_cast<unsigned char>(host.front())))
        return HostKind::OtherAddress;
    return HostKind::OtherName;
}

}

bool GuardEnabled()
{
    const char* value = std::getenv("TRELVO_STANDIN_URL_GUARD");
    // Only the exact text "off" disables the guard; unset, "OFF" or "0" leave it on.
    return !(value && std::strcmp(value, "off") == 0);
}

bool IsLoopbackHost(std::string host)
{
    return Classify(std::move(host)) == HostKind::Loopback;
}

bool IsLoopbackAddress(const sockaddr* address)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(address);
        // Any 127.x.y.z address counts, since the whole 127/8 block is tested through the top byte
        // in host order.
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
            return true;
        // In a v4-mapped address (::ffff:a.b.c.d), byte 12 is the first byte of the embedded IPv4
        // address.
        return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

int CheckURL(const std::string& url)
{
    UrlParts parts;
    // Text over 64 KiB is refused before parsing, and so are schemes such as "ftp" or "file".
    if (url.size() > 64 * 1024 || !Parse(url, parts) || (parts.scheme != "http" && parts.scheme != "https"))
        return kUnsupportedURL;
    HostKind kind = Classify(parts.host);
    if (kind == HostKind::Loopback)
        return kNoError;
    // Plain http leaves this machine for no host, whatever the guard says.
    if (parts.scheme == "http")
        return kSecureConnectionRequired;
    // With the guard off, https may reach any host, but plain http to other hosts was already
    // refused above.
    if (!GuardEnabled())
        return kNoError;
    // Only refusals made by the guard are counted; plain-http refusals are not.
    CountRefusal();
    // A host name is reported as not found, and a literal address as not connectable.
    return kind == HostKind::OtherName ? kCannotFindHost : kCannotConnectToHost;
}

}

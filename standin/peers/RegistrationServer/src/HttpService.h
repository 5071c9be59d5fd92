#pragma once
// The web service: a listener on 127.0.0.1 (ephemeral port), one thread per connection and one
// request per connection. Bounded: at most kMaxConnections at once (more are closed at once),
// request heads of kMaxHeadSize, bodies of kMaxBodySize, and every read or write waits at most the
// connection time-out. With a certificate and key it speaks TLS instead of plain HTTP.

#include "RequestLog.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace registration_server {

inline constexpr int kMaxConnections = 16;
inline constexpr std::size_t kMaxHeadSize = 64 * 1024;
inline constexpr std::size_t kMaxBodySize = 1 << 20;

struct ServiceSettings {
    std::filesystem::path folder;     // the endpoint files
    std::filesystem::path script;     // the answer script (may be empty)
    std::filesystem::path certificate;
    std::filesystem::path key;
    double connectionTimeout = 30;
};

class HttpService {
public:
    // Throws std::runtime_error when it cannot listen or the certificate cannot be used.
    HttpService(ServiceSettings settings, std::shared_ptr<RequestLog> log);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    int port() const { return m_port; }

    struct Shared;

private:
    int m_listener = -1;
    int m_port = 0;
    std::uint64_t m_source = 0;
    std::shared_ptr<Shared> m_shared;
};

}

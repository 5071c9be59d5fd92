#pragma once
// The command port: accepts connections on 127.0.0.1, takes each request up to the end of the
// client's stream (at most 1023 bytes), records it and replies as the script says. Everything runs
// on the main run loop.

#include "ReplyScript.h"

#include <memory>
#include <string>
#include <vector>

namespace command_server {

class RequestService {
public:
    // Throws std::system_error when the port cannot be bound.
    RequestService(int port, const ReplyScript& script);
    ~RequestService();
    RequestService(const RequestService&) = delete;
    RequestService& operator=(const RequestService&) = delete;

    const std::vector<std::string>& requests() const { return m_requests; }
    // Each request is also written to standard output as "request: <bytes>" (for scripts).
    void PrintRequests() { m_print = true; }
    void ClearRequests() { m_requests.clear(); }

private:
    struct Connection;
    void Accept();
    void Read(Connection& connection);
    void Respond(Connection& connection);
    void Drop(int fd);

    const ReplyScript& m_script;
    int m_listener = -1;
    unsigned long long m_watch = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<std::string> m_requests;
    bool m_print = false;
};

}

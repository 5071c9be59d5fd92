#pragma once
// The publishing side of the I/O registry, for stand-in programs that play a device driver: a
// service of a class, the connections opened to it, and messages to its interested clients.

#include "standin/core.h"
#include "standin/process/socket.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace standin::iokit {

class PublishedService {
public:
    // Needs a ProcessRegistration in this process: clients reach the service over its socket.
    // Throws std::system_error when the service record cannot be written.
    static std::unique_ptr<PublishedService> Publish(const std::string& className);
    // Terminates the service when still published.
    ~PublishedService();
    PublishedService(const PublishedService&) = delete;
    PublishedService& operator=(const PublishedService&) = delete;

    // Sends a general-interest message to every interested client; `payload_for(pid)` builds the
    // bytes for the client process `pid`, or nullopt to leave that client out. Returns how many
    // clients it reached.
    std::size_t SendMessage(UInt32 messageType, const std::function<std::optional<Bytes>(pid_t)>& payload_for);
    // Tells every interested client that the service is terminated, then withdraws it.
    void Terminate();

    UInt32 id() const { return m_id; }
    std::size_t interested_clients() const;
    std::size_t open_connections() const;

    struct State; // shared with the connections that reach the service

private:
    PublishedService() = default;
    UInt32 m_id = 0;
    std::shared_ptr<State> m_state;
};

}

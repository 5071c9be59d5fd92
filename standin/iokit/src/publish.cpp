/*
 * Publishes services from this process and answers client requests for them. Publish gives each
 * service an id, registers its shared State weakly in a map keyed by that id, and writes a record
 * file named after the pid and id into ServicesDir for clients to list. Open and interest frames,
 * whose handlers are registered once, find the service by the id in their payload and keep the
 * connection in the opened or interested set until it closes. SendMessage sends message frames to
 * interested clients; Terminate sends the termination message, deletes the record and closes every
 * tracked connection. The destructor terminates the service and removes its id from the map.
 */
#include "standin/iokit/publish.h"

#include "standin/iokit.h"
#include "wire.h"

#include "standin/core/replace_file.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <unistd.h>

namespace standin::iokit {

struct PublishedService::State {
    UInt32 id = 0;
    std::filesystem::path record_path;
    bool terminated = false;
    // These shared pointers keep connections alive until their close handler removes them.
    std::set<std::shared_ptr<Connection>> interested;
    std::set<std::shared_ptr<Connection>> opened;
};

namespace {

std::mutex g_mutex;
std::map<UInt32, std::weak_ptr<PublishedService::State>>& Services()
{
    // Weak entries: the map never keeps a State alive by itself.
    static std::map<UInt32, std::weak_ptr<PublishedService::State>> services;
    return services;
}

std::shared_ptr<PublishedService::State> ServiceFor(const Bytes& payload)
{
    if (payload.size() < 4)
        return nullptr;
    std::lock_guard lock(g_mutex);
    auto it = Services().find(GetU32(payload.data()));
    auto state = it == Services().end() ? nullptr : it->second.lock();
    // A terminated service answers as if it did not exist.
    return state && !state->terminated ? state : nullptr;
}

void Reply(Connection& connection, kern_return_t result)
{
    Bytes payload;
    PutU32(payload, UInt32(result));
    connection.Send({ kResultFrame, payload });
}

using ConnectionSet = std::set<std::shared_ptr<Connection>> PublishedService::State::*;

// Keeps `connection` in the service's `set` until it closes.
void Track(const std::shared_ptr<PublishedService::State>& state, ConnectionSet set, Connection& connection)
{
    // shared_from_this requires the connection to be owned by a shared_ptr already.
    auto shared = connection.shared_from_this();
    ((*state).*set).insert(shared);
    std::weak_ptr<PublishedService::State> weak_state = state;
    std::weak_ptr<Connection> weak = shared;
    // The weak captures keep the handler from holding the service or connection alive; once either
    // is gone it does nothing.
    connection.OnClose([weak_state, set, weak] {
        auto owner = weak_state.lock();
        auto closed = weak.lock();
        if (owner && closed)
            ((*owner).*set).erase(closed);
    });
}

void HandleOpen(Connection& connection, Frame frame)
{
    auto state = ServiceFor(frame.payload);
    // The payload is exactly 8 bytes: the service id, then the connection type.
    if (!state || frame.payload.size() != 8)
        return Reply(connection, kIOReturnNoDevice);
    if (GetU32(frame.payload.data() + 4) != 0)
        return Reply(connection, kIOReturnUnsupported); // the device takes connections of type 0 only
    Track(state, &PublishedService::State::opened, connection);
    Reply(connection, kIOReturnSuccess);
}

void HandleInterest(Connection& connection, Frame frame)
{
    auto state = ServiceFor(frame.payload);
    // The payload is exactly the 4-byte service id.
    if (!state || frame.payload.size() != 4)
        return Reply(connection, kIOReturnNoDevice);
    Track(state, &PublishedService::State::interested, connection);
    Reply(connection, kIOReturnSuccess);
}

void WriteRecord(const std::filesystem::path& path, const std::string& text)
{
    if (!standin::ReplaceFileContent(path.string(), text, 0600))
        throw std::system_error(errno, std::generic_category(), "write " + path.string());
}

}

std::unique_ptr<PublishedService> PublishedService::Publish(const std::string& className)
{
    static std::once_flag kinds;
    std::call_once(kinds, [] {
        RegisterMessageKind(kOpenFrame, HandleOpen);
        RegisterMessageKind(kInterestFrame, HandleInterest);
    });
    // Ids are taken under g_mutex and start at 1, so 0 never names a service, in line with
    // ListServices dropping records whose id is 0.
    static UInt32 next_id = 0;
    std::unique_ptr<PublishedService> service(new PublishedService);
    service->m_state = std::make_shared<State>();
    {
        std::lock_guard lock(g_mutex);
        service->m_id = service->m_state->id = ++next_id;
        Services()[service->m_id] = service->m_state;
    }
    const pid_t pid = ::getpid();
    // Example: class "Foo", pid 1234 and id 2 give the file 1234-2.svc containing
    // "class=Foo\npid=1234\nid=2\n".
    service->m_state->record_path = ServicesDir() / (std::to_string(pid) + "-" + std::to_string(service->m_id) + ".svc");
    // If the write throws, the unique_ptr destroys the service, and its destructor removes the id
    // from the map.
    WriteRecord(service->m_state->record_path, "class=" + className + "\npid=" + std::to_string(pid)
                                                   + "\nid=" + std::to_string(service->m_id) + "\n");
    return service;
}

PublishedService::~PublishedService()
{
    Terminate();
    std::lock_guard lock(g_mutex);
    Services().erase(m_id);
}

std::size_t PublishedService::SendMessage(UInt32 messageType,
                                         const std::function<std::optional<Bytes>(pid_t)>& payload_for)
{
    if (m_state->terminated)
        return 0;
    std::size_t reached = 0;
    auto interested = m_state->interested; // a failed send may close and erase a connection
    for (const auto& connection : interested) {
        // A peer for which payload_for gives nullopt is skipped; only sends that succeed are
        // counted.
        auto argument = payload_for(connection->peer_pid());
        if (!argument)
            continue;
        Bytes payload;
        PutU32(payload, messageType);
        payload.insert(payload.end(), argument->begin(), argument->end());
        if (connection->Send({ kMessageFrame, payload }))
            ++reached;
    }
    return reached;
}

void PublishedService::Terminate()
{
    if (m_state->terminated)
        return;
    // Sent before `terminated` is set, because SendMessage sends nothing once it is.
    SendMessage(kIOMessageServiceIsTerminated, [](pid_t) { return std::optional<Bytes>(Bytes()); });
    m_state->terminated = true;
    ::unlink(m_state->record_path.c_str());
    // Copies are needed because Close runs the close handlers, which erase from these sets.
    auto interested = m_state->interested;
    auto opened = m_state->opened;
    for (const auto& connection : interested)
        connection->Close();
    for (const auto& connection : opened)
        connection->Close();
}

std::size_t PublishedService::interested_clients() const { return m_state->interested.size(); }
std::size_t PublishedService::open_connections() const { return m_state->opened.size(); }

}

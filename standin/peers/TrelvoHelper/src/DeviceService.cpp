/*
 * Wraps the published "Trelvo" service and builds what it sends to each receiving process: '3dSR'
 * event records and '3dTS' tilt records, converted for any process that HelperState marks as
 * little-endian. Each send method hands PublishedService a callback that builds one record per
 * pid. Every send returns 0 while the service is detached. SendInput makes one pass per client of
 * the busiest process, so a process holding several client IDs gets one record per ID.
 */
#include "DeviceService.h"

#include "ClientWatch.h"

namespace trelvo_helper {

namespace {
constexpr UInt32 kEventRecordMessage = '3dSR';
constexpr UInt32 kTiltMessage = '3dTS';
}

void DeviceService::Attach()
{
    // Attaching twice keeps the first publication.
    if (!m_service)
        m_service = standin::iokit::PublishedService::Publish("Trelvo");
}

void DeviceService::Detach() { m_service.reset(); }

std::size_t DeviceService::SendInput(const DeviceInput& input)
{
    if (!m_service)
        return 0;
    DropEndedClients(m_state);
    std::size_t sent = 0;
    // One timestamp for the whole call, so every copy of one input carries the same time across
    // all rounds and processes.
    const UInt64 timestamp = MonotonicNanoseconds();
    // A process with several clients gets one message per client.
    std::size_t most = 1;
    // most is the largest client count of any process, never less than 1. Example: process A holds
    // IDs 3 and 5 and process B holds none, so there are two rounds. Round 0 sends 3 to A and 0 to
    // B. Round 1 sends 5 to A and returns nullopt for B.
    for (const auto& [id, client] : m_state.clients)
        most = std::max(most, m_state.ClientsOf(client.pid).size());
    for (std::size_t round = 0; round < most; ++round) {
        sent += m_service->SendMessage(kEventRecordMessage, [&](pid_t pid) -> std::optional<standin::Bytes> {
            auto ids = m_state.ClientsOf(pid);
            if (ids.empty())
                ids.push_back(0);
            if (round >= ids.size())
                return std::nullopt;
            auto record = BuildEventRecord(input, ids[round], m_state.lights_on, timestamp);
            if (m_state.OrderOf(pid) == ByteOrder::kLittle)
                ToTranslatedEventRecord(record);
            return record;
        });
    }
    return sent;
}

std::size_t DeviceService::SendRecord(const DeviceInput& input, UInt16 client_id)
{
    if (!m_service)
        return 0;
    const UInt64 timestamp = MonotonicNanoseconds();
    return m_service->SendMessage(kEventRecordMessage, [&](pid_t pid) -> std::optional<standin::Bytes> {
        auto record = BuildEventRecord(input, client_id, m_state.lights_on, timestamp);
        if (m_state.OrderOf(pid) == ByteOrder::kLittle)
            ToTranslatedEventRecord(record);
        return record;
    });
}

std::size_t DeviceService::SendTilt()
{
    if (!m_service)
        return 0;
    return m_service->SendMessage(kTiltMessage, [&](pid_t pid) -> std::optional<standin::Bytes> {
        // Copied for each process, so the little-endian conversion never alters the stored
        // big-endian record.
        standin::Bytes record(m_state.tilt.begin(), m_state.tilt.end());
        if (m_state.OrderOf(pid) == ByteOrder::kLittle)
            ToTranslatedTiltRecord(record);
        return record;
    });
}

std::size_t DeviceService::SendRaw(UInt32 type, const standin::Bytes& bytes)
{
    return m_service ? m_service->SendMessage(type, [&](pid_t) { return std::optional(bytes); }) : 0;
}

}

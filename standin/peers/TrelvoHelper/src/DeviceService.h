#pragma once
// The "Trelvo" device service the helper publishes while the device is attached.

#include "DeviceRecords.h"
#include "HelperState.h"
#include "standin/iokit/publish.h"

#include <memory>

namespace trelvo_helper {

class DeviceService {
public:
    explicit DeviceService(HelperState& state) : m_state(state) { }

    bool attached() const { return m_service != nullptr; }
    void Attach();
    // Interested clients are told that the service terminated.
    void Detach();

    // One '3dSR' record per client of each interested process (client ID 0 for a process
    // without clients), in the byte order that process speaks. Returns the records sent.
    std::size_t SendInput(const DeviceInput& input);
    // One '3dSR' record addressed to `client_id` to each interested process, whatever clients it has.
    std::size_t SendRecord(const DeviceInput& input, UInt16 client_id);
    std::size_t SendTilt();
    // Sends `bytes` as they are to every interested client.
    std::size_t SendRaw(UInt32 type, const standin::Bytes& bytes);

    std::size_t interested_clients() const { return m_service ? m_service->interested_clients() : 0; }
    std::size_t open_connections() const { return m_service ? m_service->open_connections() : 0; }

private:
    HelperState& m_state;
    std::unique_ptr<standin::iokit::PublishedService> m_service;
};

}

#pragma once
// The listener behind a ProcessRegistration: accepts same-user peers and dispatches their frames.

#include "standin/loop.h"
#include "standin/process/socket.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace standin {

class SocketConnection;

// The handler installed for `kind`, if any.
std::shared_ptr<MessageHandler> HandlerFor(FourCharCode kind);

// The open connections of one listener and the bytes they hold between them.
struct Connections {
    std::mutex mutex;
    std::map<const Connection*, std::shared_ptr<SocketConnection>> open;
    std::size_t held_input = 0;
    std::size_t held_output = 0;
    std::uint64_t frames_started = 0;
};

class ProcessSocketServer {
public:
    ProcessSocketServer(std::filesystem::path path, RunLoop& loop);
    ~ProcessSocketServer();
    ProcessSocketServer(const ProcessSocketServer&) = delete;
    ProcessSocketServer& operator=(const ProcessSocketServer&) = delete;

private:
    void Accept();
    // Out of descriptors: stop listening for a while instead of being woken at once again.
    void PauseAccepting();

    std::filesystem::path m_path;
    RunLoop& m_loop;
    int m_fd = -1;
    RunLoop::Id m_source = 0;
    RunLoop::Id m_resume_timer = 0;
    std::shared_ptr<Connections> m_connections = std::make_shared<Connections>();
};

}

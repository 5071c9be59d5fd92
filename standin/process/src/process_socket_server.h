#pragma once
// The listener behind a ProcessRegistration: accepts same-user peers and dispatches their frames.

#include "standin/loop.h"
#include "standin/process/socket.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace standin {

class SocketConnection;

class ProcessSocketServer {
public:
    ProcessSocketServer(std::filesystem::path path, RunLoop& loop);
    ~ProcessSocketServer();
    ProcessSocketServer(const ProcessSocketServer&) = delete;
    ProcessSocketServer& operator=(const ProcessSocketServer&) = delete;

    struct Connections {
        std::mutex mutex;
        std::map<const Connection*, std::shared_ptr<SocketConnection>> open;
    };

private:
    void Accept();

    std::filesystem::path m_path;
    RunLoop& m_loop;
    int m_fd = -1;
    RunLoop::Id m_source = 0;
    std::shared_ptr<Connections> m_connections = std::make_shared<Connections>();
};

}

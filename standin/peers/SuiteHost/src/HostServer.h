#pragma once
// The host's answers on its process socket: the state frame and the command frame.

#include "Plugins.h"
#include "Profile.h"

#include <functional>
#include <string>

namespace suitehost {

class HostServer {
public:
    HostServer(const Profile& profile, Plugins& plugins, bool front, std::function<void()> quit);
    ~HostServer();
    HostServer(const HostServer&) = delete;
    HostServer& operator=(const HostServer&) = delete;

    std::string State() const;
    // "ok", or "error <why>".
    std::string Run(const std::string& command);

private:
    const Profile& m_profile;
    Plugins& m_plugins;
    bool m_front;
    std::function<void()> m_quit;
};

}

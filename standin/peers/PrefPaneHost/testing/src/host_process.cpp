#include "pref_pane_host/host_process.h"

#include <stdexcept>

namespace pref_pane_host::testing {

HostProcess::HostProcess(const std::vector<std::string>& args, const std::string& program)
{
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), args.begin(), args.end());
    m_child = std::make_unique<trelvo_helper::testing::ChildProcess>(argv, std::vector<std::string> {}, true);
    for (;;) {
        auto line = m_child->ReadLine();
        if (!line)
            throw std::runtime_error("PrefPaneHost did not start");
        if (*line == "ready")
            return;
        m_startup.push_back(*line);
    }
}

std::string HostProcess::State()
{
    auto dump = RequestState();
    if (!dump)
        throw std::runtime_error("PrefPaneHost does not answer");
    return *dump;
}

CommandReply HostProcess::Do(const std::string& line)
{
    auto reply = SendCommand(line);
    if (!reply)
        throw std::runtime_error("PrefPaneHost does not answer");
    return *reply;
}

std::vector<std::string> HostProcess::NewLines(double seconds)
{
    std::vector<std::string> lines;
    while (auto line = m_child->ReadLine(seconds))
        lines.push_back(*line);
    return lines;
}

int HostProcess::Quit(std::vector<std::string>* lines)
{
    if (!Do("quit").done)
        throw std::runtime_error("PrefPaneHost refused to quit");
    return WaitForExit(lines);
}

int HostProcess::WaitForExit(std::vector<std::string>* lines)
{
    while (auto line = m_child->ReadLine()) {
        if (lines)
            lines->push_back(*line);
    }
    return m_child->Wait(false);
}

std::string HostProcess::HostPath() { return PREF_PANE_HOST_PATH; }
std::string HostProcess::ControlPath() { return PREF_PANE_HOST_CONTROL_PATH; }

}

/*
 * Runs a peer host as a child process and talks to it two ways: output lines come from the child,
 * while state and commands go through the peer's frames with a ten-second limit. The constructor
 * reads output up to "ready", so NewLines, Quit and WaitForExit read only what comes after it.
 */
#include "peer_control/peer_process.h"

#include <stdexcept>

namespace peer_control::testing {

PeerProcess::PeerProcess(const Frames& frames, const std::string& program, const std::vector<std::string>& args)
    : m_frames(frames)
{
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string name = program;
    m_child = std::make_unique<trelvo_helper::testing::ChildProcess>(argv, std::vector<std::string> {}, true);
    for (;;) {
        auto line = m_child->ReadLine();
        // No line means the child ended or stayed silent first; lines before "ready" are kept for
        // StartupLines.
        if (!line)
            throw std::runtime_error(name + " did not start");
        if (*line == "ready")
            return;
        m_startup.push_back(*line);
    }
}

std::string PeerProcess::State()
{
    auto dump = RequestState(m_frames, 10);
    if (!dump)
        throw std::runtime_error(std::string(m_frames.processName) + " does not answer");
    return *dump;
}

CommandReply PeerProcess::Do(const std::string& line)
{
    auto reply = SendCommand(m_frames, line, 10);
    if (!reply)
        throw std::runtime_error(std::string(m_frames.processName) + " does not answer");
    return *reply;
}

std::vector<std::string> PeerProcess::NewLines(double seconds)
{
    std::vector<std::string> lines;
    // Stops at the first wait that brings no line, so a quiet host gives an empty list after one
    // wait of `seconds`.
    while (auto line = m_child->ReadLine(seconds))
        lines.push_back(*line);
    return lines;
}

int PeerProcess::Quit(std::vector<std::string>* lines)
{
    if (!Do("quit").done)
        throw std::runtime_error(std::string(m_frames.processName) + " refused to quit");
    return WaitForExit(lines);
}

int PeerProcess::WaitForExit(std::vector<std::string>* lines)
{
    while (auto line = m_child->ReadLine()) {
        if (lines)
            lines->push_back(*line);
    }
    return m_child->Wait(false);
}

}

#pragma once
// A running stand-in host for tests, in the test's HOME and runtime folder, its standard output
// and error read as one stream of lines.

#include "peer_control/peer_control.h"
#include "trelvo_helper/child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace peer_control::testing {

class PeerProcess {
public:
    // Starts `program` with `args` and waits for "ready"; throws std::runtime_error when it ends or
    // stays silent first.
    PeerProcess(const Frames& frames, const std::string& program, const std::vector<std::string>& args);

    pid_t pid() const { return m_child->pid(); }
    // The lines written before "ready".
    const std::vector<std::string>& StartupLines() const { return m_startup; }
    // Throw std::runtime_error when the host does not answer.
    std::string State();
    CommandReply Do(const std::string& line);
    // The lines written since the last read, each waited for at most `seconds`.
    std::vector<std::string> NewLines(double seconds = 0.2);
    // Sends the "quit" command; the lines written until the end, and the exit status.
    int Quit(std::vector<std::string>* lines = nullptr);
    // Waits for the host to end by itself.
    int WaitForExit(std::vector<std::string>* lines = nullptr);

private:
    Frames m_frames;
    std::unique_ptr<trelvo_helper::testing::ChildProcess> m_child;
    std::vector<std::string> m_startup;
};

}

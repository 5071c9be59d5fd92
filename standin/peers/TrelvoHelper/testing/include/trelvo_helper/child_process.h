#pragma once
// A program run by a test or benchmark, with its standard output on a pipe.

#include <optional>
#include <utility>
#include <string>
#include <sys/types.h>
#include <vector>

namespace trelvo_helper::testing {

class ChildProcess {
public:
    // Runs `argv` (no shell) with this process's environment plus `extra_env` ("NAME=value"), its
    // standard error on the same pipe when `with_stderr`. Throws std::system_error when it cannot
    // be started.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env = {},
        bool with_stderr = false);
    // Ends the child (SIGTERM) when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // The next line of output, waiting at most `seconds`; nullopt at the end or on time-out.
    std::optional<std::string> ReadLine(double seconds = 10.0);
    // Sends SIGTERM (unless `terminate` is false) and returns the exit status, or -1 when killed.
    int Wait(bool terminate = true);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
    bool m_waited = false;
};

// Whether child `pid` has ended, reaped or not.
bool HasEnded(pid_t pid);
// Runs `argv` to its end, its standard error with its output, waiting at most `line_seconds` for
// each line: its output and exit status.
std::pair<std::string, int> RunToEnd(const std::vector<std::string>& argv, double line_seconds);

// The path of a program built beside this one's tests.
std::string HelperPath();
std::string HelperControlPath();

}

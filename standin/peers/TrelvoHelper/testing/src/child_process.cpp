/*
 * Spawns test programs with posix_spawn, sends their standard output back over a pipe, and reads
 * it line by line against a deadline. Standard error can share the same pipe. The destructor ends
 * and reaps the child unless Wait already ran, and Wait reaps only once. HasEnded reads /proc.
 * RunToEnd combines spawning, reading and waiting. The program paths come from build definitions.
 */
#include "trelvo_helper/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace trelvo_helper::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
    bool with_stderr)
{
    int pipe_fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 copies at descriptors 1 and 2 do
    // not carry the flag, so only they survive the spawn.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    if (with_stderr)
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e)
        env_strings.emplace_back(*e);
    env_strings.insert(env_strings.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env, args;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    // Copied because posix_spawn takes non-const char pointers.
    std::vector<std::string> arg_strings = argv;
    for (auto& s : arg_strings)
        args.push_back(s.data());
    args.push_back(nullptr);

    // args[0] is used as the path itself, with no PATH search.
    int error = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so reads see end of file once the child and anything holding
    // its output have exited.
    close(pipe_fds[1]);
    if (error != 0) {
        close(pipe_fds[0]);
        throw std::system_error(error, std::generic_category(), "spawn " + argv[0]);
    }
    m_output = pipe_fds[0];
}

ChildProcess::~ChildProcess()
{
    if (!m_waited)
        Wait();
    if (m_output >= 0)
        close(m_output);
}

std::optional<std::string> ChildProcess::ReadLine(double seconds)
{
    // The deadline covers the whole call, not each read.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        auto newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p { m_output, POLLIN, 0 };
        // A time-out or an interrupted poll loops back, where the deadline is checked again.
        if (poll(&p, 1, int(left.count())) <= 0)
            continue;
        char chunk[4096];
        ssize_t n = read(m_output, chunk, sizeof chunk);
        // End of file or a read error returns nullopt. Output buffered without a trailing newline
        // is not returned.
        if (n <= 0)
            return std::nullopt;
        m_buffer.append(chunk, std::size_t(n));
    }
}

int ChildProcess::Wait(bool terminate)
{
    // A second call returns -1 without waiting.
    if (m_waited)
        return -1;
    if (terminate)
        kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_waited = true;
    // A child ended by a signal reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A missing stat file, meaning the child was reaped or never existed, counts as ended.
    if (!std::getline(stat, line))
        return true;
    // Searching backwards for ')' skips the command name in parentheses, which may itself contain
    // ')'. State Z means the child has exited but is not yet reaped.
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close, 3, ") Z") == 0;
}

std::pair<std::string, int> RunToEnd(const std::vector<std::string>& argv, double line_seconds)
{
    ChildProcess child(argv, {}, true);
    std::string output;
    while (auto line = child.ReadLine(line_seconds))
        output += *line + "\n";
    // No SIGTERM here, because the output already ended.
    return { output, child.Wait(false) };
}

std::string HelperPath() { return TRELVO_HELPER_PATH; }
std::string HelperControlPath() { return TRELVO_HELPER_CONTROL_PATH; }

}

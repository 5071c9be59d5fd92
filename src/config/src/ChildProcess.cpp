/*
 * Spawns a program found on the search path with an argument vector, then waits for it, either
 * without limit or by polling until a deadline and killing it after.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

void Reap(pid_t child)
{
    int status = 0;
    // A wait interrupted by a signal is retried, so the child is always reaped.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}

ChildEnd RunAndWaitAtMost(const std::string& program, const std::vector<std::string>& arguments, double mostSeconds)
{
    // The copies give the writable char pointers that posix_spawnp takes; they must outlive the
    // spawn, and argv ends with a null.
    std::vector<std::string> copies;
    copies.reserve(arguments.size() + 1);
    copies.push_back(program);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return ChildEnd::kNotStarted;
    if (mostSeconds <= 0) {
        Reap(child);
        return ChildEnd::kEnded;
    }
    // The child is ours until it is reaped, so its number names no other process meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(mostSeconds);
    // The pause doubles up to a cap: 1, 2, 4, 8, 16, 32, then 50 ms each time.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        // A wait error other than an interruption also counts as ended.
        if (ended == child || (ended < 0 && errno != EINTR))
            return ChildEnd::kEnded;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    // Killing is followed by a reap, so no zombie is left.
    kill(child, SIGKILL);
    Reap(child);
    return ChildEnd::kStopped;
}

/*
 * A repeating run-loop timer checks each registered client's process. It removes clients whose
 * process is gone or is a zombie, together with that pid's entry in the orders map, and logs each
 * removal.
 */
#include "ClientWatch.h"

#include "standin/loop.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>

namespace trelvo_helper {

namespace {
constexpr double kWatchInterval = 1.0;
}

bool ProcessHasEnded(pid_t pid)
{
    if (pid <= 0)
        return false; // not a process we could ask about
    // Signal 0 only tests for the process. ESRCH means no such pid; other errors, such as a
    // permission error, fall through to the zombie check.
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    // The state follows the name in parentheses, which may itself hold blanks or parentheses.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    // In "42 (a) b) Z 1" the last ')' is the one after b, and two places on is 'Z'. An unreadable
    // stat file leaves the text empty, and the answer is false.
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

std::size_t DropEndedClients(HelperState& state)
{
    std::size_t dropped = 0;
    for (auto it = state.clients.begin(); it != state.clients.end();) {
        const Client& client = it->second;
        if (!ProcessHasEnded(client.pid)) {
            ++it;
            continue;
        }
        state.log.Add("client " + std::to_string(client.id) + " of process " + std::to_string(client.pid)
                      + " dropped: its process has ended");
        state.orders.erase(client.pid);
        // erase returns the next element, so the loop goes on without skipping one or using an
        // invalidated iterator.
        it = state.clients.erase(it);
        ++dropped;
    }
    return dropped;
}

void WatchClientProcesses(HelperState& state, standin::RunLoop& loop)
{
    // The first check comes one interval after setup and then repeats each second. The lambda
    // keeps a reference to state, so state must outlive the timer.
    loop.AddTimer(standin::Clock::Now() + kWatchInterval, kWatchInterval, [&state] { DropEndedClients(state); });
}

}

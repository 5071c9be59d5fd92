/*
 * Turns SIGTERM and SIGINT into a readable descriptor that stops a RunLoop.
 */
#include "standin/loop/termination.h"

#include "standin/loop.h"

#include <cstdio>
#include <poll.h>

#include <csignal>
#include <sys/signalfd.h>

namespace standin {

int BlockTerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocked signals stay pending instead of taking their default action, and the signalfd
    // reports them.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

void RunUntilTerminated(RunLoop& loop, int signals)
{
    if (signals >= 0)
        loop.AddFd(signals, POLLIN, [&loop](short) { loop.Stop(); });
    std::printf("ready\n");
    std::fflush(stdout);
    loop.Run();
}

}

#pragma once
// Clients whose process has ended (killed, say, without unregistering) are dropped, so records are
// no longer made for them; each drop is written to the request log.

#include "HelperState.h"

#include <sys/types.h>

namespace standin {
class RunLoop;
}

namespace trelvo_helper {

// Whether the process `pid` is gone (or only a zombie waiting to be reaped).
bool ProcessHasEnded(pid_t pid);
// Drops the clients of ended processes; how many.
std::size_t DropEndedClients(HelperState& state);
// Checks once a second on `loop`.
void WatchClientProcesses(HelperState& state, standin::RunLoop& loop);

}

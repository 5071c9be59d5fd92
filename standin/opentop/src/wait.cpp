/*
 * Polls one descriptor, starting again after signal interruptions, to give socket operations their
 * time-outs.
 */
#include "wait.h"

#include "standin/opentop/exception.h"

#include <cerrno>
#include <poll.h>

namespace ot::net {

bool WaitFor(int fd, short events, std::size_t timeoutMS)
{
    for (;;) {
        pollfd waiting { fd, events, 0 };
        // 0 becomes -1, no limit; each restart after EINTR waits the full time again.
        const int ready = poll(&waiting, 1, timeoutMS ? int(timeoutMS) : -1);
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            throw SocketException(ErrnoMessage("poll", errno));
    }
}

}

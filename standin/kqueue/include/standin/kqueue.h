#pragma once
// Kernel event queues for file watching, over inotify. A kqueue is an inotify descriptor (closed
// with close()); vnode filters watch the file behind a descriptor, read filters a pipe or socket.

#include <cstdint>
#include <ctime>

#include <fcntl.h>

struct kevent {
    std::uintptr_t ident;
    std::int16_t filter;
    std::uint16_t flags;
    std::uint32_t fflags;
    std::intptr_t data;
    void* udata;
};

#define EV_SET(kevp, a, b, c, d, e, f)                                                                                 \
    do {                                                                                                               \
        struct kevent* ev_set_target = (kevp);                                                                         \
        ev_set_target->ident = (a);                                                                                    \
        ev_set_target->filter = (b);                                                                                   \
        ev_set_target->flags = (c);                                                                                    \
        ev_set_target->fflags = (d);                                                                                   \
        ev_set_target->data = (e);                                                                                     \
        ev_set_target->udata = (f);                                                                                    \
    } while (0)

enum : std::int16_t {
    EVFILT_READ = -1,
    EVFILT_VNODE = -4,
};

enum : std::uint16_t {
    EV_ADD = 0x0001,
    EV_DELETE = 0x0002,
    EV_ENABLE = 0x0004,
    EV_CLEAR = 0x0020,
    EV_ERROR = 0x4000,
    EV_EOF = 0x8000,
};

enum : std::uint32_t {
    NOTE_DELETE = 0x00000001,
    NOTE_WRITE = 0x00000002,
    NOTE_ATTRIB = 0x00000008,
};

// A descriptor for watching only: it needs no read permission and is not inherited by spawned
// programs.
#define O_EVTONLY (O_PATH | O_CLOEXEC)

// -1 with errno when no queue can be made.
int kqueue();

// Applies `changes`, then (when `nevents` > 0) waits up to `timeout` (null: forever) for events.
// A change that fails goes into the event list with EV_ERROR and the errno in `data` while there
// is room, otherwise the call answers -1 with that errno. Returns the number of events; -1 with
// EBADF for a descriptor that is not a queue, EINTR when a signal cut the wait short.
int kevent(int kq, const struct kevent* changes, int nchanges, struct kevent* events, int nevents,
    const struct timespec* timeout);

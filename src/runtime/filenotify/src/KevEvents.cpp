/*
 * Wraps the single kevent changes the watcher makes on vnode descriptors, along with its trace
 * call and a path helper.
 */
#include "KevEvents.h"

#include "CoreTrace.h"

#include <standin/kqueue.h>

namespace kev {

namespace {

// Submits one change and collects no events; false when kevent reports an error.
bool Change(int kq, int fd, std::uint16_t flags, std::uint32_t notes)
{
    struct kevent change;
    EV_SET(&change, std::uintptr_t(fd), EVFILT_VNODE, flags, notes, 0, nullptr);
    return kevent(kq, &change, 1, nullptr, 0, nullptr) >= 0;
}

}

bool WatchForDeletion(int kq, int fd) { return Change(kq, fd, EV_ADD | EV_ENABLE, NOTE_DELETE); }

// EV_CLEAR resets the event after each report, so later writes are reported again.
bool WatchForModification(int kq, int fd) { return Change(kq, fd, EV_ADD | EV_CLEAR, NOTE_WRITE | NOTE_ATTRIB); }

void StopWatching(int kq, int fd) { Change(kq, fd, EV_DELETE, 0); }

void Trace(const std::string& text, short level) { qvx::CoreTrace(level, text); }

// "/a/b/c" gives "/a/b", "name" gives "name", and "/x" gives "".
std::string FolderOf(const char* path)
{
    const std::string whole(path);
    const auto slash = whole.rfind('/');
    return slash == std::string::npos ? whole : whole.substr(0, slash);
}

}

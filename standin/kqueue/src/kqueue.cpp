/*
 * Emulates kqueue with one inotify descriptor per queue. A table keyed by the queue descriptor
 * holds knotes keyed by (ident, filter). A vnode knote holds an inotify watch on
 * /proc/self/fd/<ident>, and idents_by_watch maps each watch back to every ident that shares it; a
 * read knote holds no watch and is tested with poll. kevent applies changes under the table mutex,
 * then loops: Drain turns inotify events into pending note bits, Collect gathers ready events, and
 * if there are none it polls the inotify descriptor and every read ident with the mutex released,
 * then looks the queue up again.
 */
#include "standin/kqueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These map to NOTE_WRITE, to NOTE_ATTRIB or NOTE_DELETE, and to NOTE_DELETE respectively.
constexpr std::uint32_t kWatchedChanges = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF;
// Any other flag makes a change fail with EINVAL.
constexpr std::uint16_t kKnownFlags = EV_ADD | EV_DELETE | EV_ENABLE | EV_CLEAR;

struct Knote {
    // The change as registered, without EV_ADD, copied into every event it produces.
    struct kevent registration {};
    // NOTE_ bits seen and not yet returned, already limited to the registered fflags.
    std::uint32_t pending = 0;
    int watch = -1;
    // Only the first unlink seen gives NOTE_DELETE; later attribute events give NOTE_ATTRIB.
    bool deletion_reported = false;
};

using KnoteKey = std::pair<std::uintptr_t, std::int16_t>;

struct Queue {
    std::map<KnoteKey, Knote> knotes;
    // inotify gives the same watch to every path naming one inode, so one watch can serve several
    // idents.
    std::map<int, std::vector<std::uintptr_t>> idents_by_watch;
};

// Queues by their descriptor. A queue closed with close() stays here until kqueue() hands out
// its number again; kevent() checks that the number is still an inotify descriptor.
struct Table {
    std::mutex mutex;
    std::map<int, Queue> queues;
};

Table& table()
{
    static Table t;
    return t;
}

std::string ProcPath(std::uintptr_t fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool IsInotifyDescriptor(int fd)
{
    char target[64];
    const ssize_t length = readlink(ProcPath(std::uintptr_t(fd)).c_str(), target, sizeof target);
    // readlink writes no terminating NUL, so the returned length bounds the string.
    return length > 0 && std::string(target, std::size_t(length)) == "anon_inode:inotify";
}

Queue* FindQueue(int kq)
{
    auto found = table().queues.find(kq);
    if (found == table().queues.end() || !IsInotifyDescriptor(kq))
        return nullptr;
    return &found->second;
}

// The inotify watch is removed only when the last ident using it goes.
void Unwatch(Queue& queue, int kq, const Knote& knote)
{
    auto found = queue.idents_by_watch.find(knote.watch);
    if (found == queue.idents_by_watch.end())
        return;
    auto& idents = found->second;
    idents.erase(std::remove(idents.begin(), idents.end(), knote.registration.ident), idents.end());
    if (idents.empty()) {
        queue.idents_by_watch.erase(found);
        inotify_rm_watch(kq, knote.watch);
    }
}

int ApplyVnode(Queue& queue, int kq, const struct kevent& change)
{
    const KnoteKey key { change.ident, change.filter };
    auto existing = queue.knotes.find(key);
    if (change.flags & EV_DELETE) {
        if (existing == queue.knotes.end())
            return ENOENT;
        Unwatch(queue, kq, existing->second);
        queue.knotes.erase(existing);
        return 0;
    }
    if (!(change.flags & EV_ADD))
        return existing == queue.knotes.end() ? ENOENT : 0;
    struct stat status;
    // fstat confirms the ident is an open descriptor before a watch is made for it.
    if (fstat(int(change.ident), &status) != 0)
        return EBADF;
    // The watch follows the file the descriptor names now, even when its number was reused.
    const int watch = inotify_add_watch(kq, ProcPath(change.ident).c_str(), kWatchedChanges);
    if (watch < 0)
        return errno;
    // Adding again replaces the knote, which also clears its pending bits.
    if (existing != queue.knotes.end()) {
        Unwatch(queue, kq, existing->second);
        queue.knotes.erase(existing);
    }
    Knote knote;
    knote.registration = change;
    knote.registration.flags = std::uint16_t(change.flags & ~EV_ADD);
    knote.watch = watch;
    queue.knotes.emplace(key, knote);
    queue.idents_by_watch[watch].push_back(change.ident);
    return 0;
}

int ApplyRead(Queue& queue, const struct kevent& change)
{
    const KnoteKey key { change.ident, change.filter };
    auto existing = queue.knotes.find(key);
    if (change.flags & EV_DELETE) {
        if (existing == queue.knotes.end())
            return ENOENT;
        queue.knotes.erase(existing);
        return 0;
    }
    if (!(change.flags & EV_ADD))
        return existing == queue.knotes.end() ? ENOENT : 0;
    // F_GETFD confirms the ident is an open descriptor.
    if (fcntl(int(change.ident), F_GETFD) < 0)
        return EBADF;
    Knote knote;
    knote.registration = change;
    knote.registration.flags = std::uint16_t(change.flags & ~EV_ADD);
    // operator[] replaces any existing knote for the same key.
    queue.knotes[key] = knote;
    return 0;
}

int Apply(Queue& queue, int kq, const struct kevent& change)
{
    if (change.flags & ~kKnownFlags)
        return EINVAL;
    switch (change.filter) {
    case EVFILT_VNODE:
        return ApplyVnode(queue, kq, change);
    case EVFILT_READ:
        return ApplyRead(queue, change);
    default:
        return EINVAL;
    }
}

// inotify reports an unlink, and a replacement by rename, as a change of the link count; the
// watched descriptor keeps the inode, so the count reaching zero is the deletion.
std::uint32_t NotesFor(std::uint32_t mask, Knote& knote)
{
    std::uint32_t notes = 0;
    if (mask & IN_MODIFY)
        notes |= NOTE_WRITE;
    if (mask & IN_DELETE_SELF)
        notes |= NOTE_DELETE;
    if (mask & IN_ATTRIB) {
        struct stat status;
        // Example: after an unlink the link count is 0, so the first IN_ATTRIB gives NOTE_DELETE
        // and any later one gives NOTE_ATTRIB.
        const bool unlinked = fstat(int(knote.registration.ident), &status) == 0 && status.st_nlink == 0;
        notes |= unlinked && !knote.deletion_reported ? NOTE_DELETE : NOTE_ATTRIB;
    }
    // Set after IN_DELETE_SELF too, so a later unlink-by-count is not reported a second time.
    if (notes & NOTE_DELETE)
        knote.deletion_reported = true;
    return notes;
}

void Drain(Queue& queue, int kq)
{
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor is nonblocking, so read fails once the queue is empty and draining ends.
        const ssize_t length = read(kq, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // Each record is the fixed header followed by `len` name bytes.
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            auto watchers = queue.idents_by_watch.find(event->wd);
            if (watchers == queue.idents_by_watch.end())
                continue;
            // IN_IGNORED means the watch is gone, so its mapping is dropped; the knotes stay but
            // get no more events.
            if (event->mask & IN_IGNORED) {
                queue.idents_by_watch.erase(watchers);
                continue;
            }
            for (std::uintptr_t ident : watchers->second) {
                auto knote = queue.knotes.find({ ident, EVFILT_VNODE });
                if (knote != queue.knotes.end())
                    knote->second.pending |= NotesFor(event->mask, knote->second) & knote->second.registration.fflags;
            }
        }
    }
}

std::optional<struct kevent> ReadyRead(const Knote& knote)
{
    struct pollfd probe { int(knote.registration.ident), POLLIN, 0 };
    // A hang-up counts as ready so that end of file is reported.
    if (poll(&probe, 1, 0) <= 0 || !(probe.revents & (POLLIN | POLLHUP)))
        return std::nullopt;
    struct kevent event = knote.registration;
    int available = 0;
    // The number of bytes waiting, or 0 when the ioctl fails.
    event.data = ioctl(probe.fd, FIONREAD, &available) == 0 ? available : 0;
    if (probe.revents & POLLHUP)
        event.flags |= EV_EOF;
    return event;
}

// Without EV_CLEAR a vnode event stays pending, as the kernel's filter does.
int Collect(Queue& queue, struct kevent* events, int nevents)
{
    int count = 0;
    for (auto& [key, knote] : queue.knotes) {
        // Once the array is full, remaining knotes keep their pending bits for the next call.
        if (count == nevents)
            break;
        if (key.second == EVFILT_READ) {
            if (auto ready = ReadyRead(knote))
                events[count++] = *ready;
            continue;
        }
        if (knote.pending == 0)
            continue;
        struct kevent event = knote.registration;
        event.fflags = knote.pending;
        event.data = 0;
        events[count++] = event;
        if (knote.registration.flags & EV_CLEAR)
            knote.pending = 0;
    }
    return count;
}

std::vector<struct pollfd> WaitSet(const Queue& queue, int kq)
{
    // The inotify descriptor is always first, followed by one entry for each read ident.
    std::vector<struct pollfd> fds { { kq, POLLIN, 0 } };
    for (const auto& [key, knote] : queue.knotes)
        if (key.second == EVFILT_READ)
            fds.push_back({ int(key.first), POLLIN, 0 });
    return fds;
}

int Fail(int error)
{
    errno = error;
    return -1;
}

}

int kqueue()
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    std::lock_guard lock(table().mutex);
    // A stale entry left by a closed queue with the same number is replaced by an empty one.
    table().queues[fd] = Queue {};
    return fd;
}

int kevent(int kq, const struct kevent* changes, int nchanges, struct kevent* events, int nevents,
    const struct timespec* timeout)
{
    using Clock = std::chrono::steady_clock;
    if (nchanges < 0 || nevents < 0 || (nchanges > 0 && !changes) || (nevents > 0 && !events))
        return Fail(EINVAL);
    std::optional<Clock::time_point> deadline;
    if (timeout)
        deadline = Clock::now() + std::chrono::seconds(timeout->tv_sec) + std::chrono::nanoseconds(timeout->tv_nsec);

    std::unique_lock lock(table().mutex);
    Queue* queue = FindQueue(kq);
    if (!queue)
        return Fail(EBADF);
    int failed = 0;
    for (int i = 0; i < nchanges; ++i) {
        const int error = Apply(*queue, kq, changes[i]);
        if (error == 0)
            continue;
        // With no room left the whole call fails with this error, and changes already applied stay
        // applied. Example: with nevents 1 and two failing changes, the first goes into events[0]
        // and the second makes the call return -1.
        if (failed == nevents)
            return Fail(error);
        events[failed] = changes[i];
        events[failed].flags = EV_ERROR;
        events[failed].data = error;
        ++failed;
    }
    // When any change failed, the error list is returned without waiting; nevents 0 means apply
    // changes only.
    if (failed > 0 || nevents == 0)
        return failed;

    for (;;) {
        Drain(*queue, kq);
        if (const int count = Collect(*queue, events, nevents); count > 0)
            return count;
        int wait_ms = -1;
        if (deadline) {
            // Rounding up keeps a wait of 0.4 ms from becoming a zero-timeout poll that spins.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0)
                return 0;
            // The wait is capped so it fits in poll's int timeout.
            wait_ms = int(std::min<long long>(left, 1 << 30));
        }
        auto fds = WaitSet(*queue, kq);
        // The mutex is released during the wait so other threads can use their queues.
        lock.unlock();
        const int polled = poll(fds.data(), fds.size(), wait_ms);
        // errno is saved before lock() can change it.
        const int poll_error = errno;
        lock.lock();
        if (polled < 0 && poll_error == EINTR)
            return Fail(EINTR);
        // The queue may have been closed, or its number reused, during the wait.
        queue = FindQueue(kq);
        if (!queue)
            return Fail(EBADF);
    }
}

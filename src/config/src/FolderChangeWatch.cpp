/*
 * Watches folders through one non-blocking inotify descriptor, opened at construction and closed
 * at destruction; if opening fails, every call does nothing or returns -1. Watch adds a folder and
 * returns its watch number, which Collect reports back, and Unwatch drops it. Collect drains every
 * event waiting and hands each to the callback. An event names an entry that changed, or marks a
 * whole folder as changed when the folder itself went. Folder -1 means events were lost or reading
 * failed.
 */
#include "config/FolderChangeWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Every change to an entry's content, attributes or presence, and to the watched folder itself.
constexpr uint32_t kWritten = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}

FolderChangeWatch::FolderChangeWatch() : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) { }

FolderChangeWatch::~FolderChangeWatch()
{
    if (mFd >= 0)
        ::close(mFd);
}

int FolderChangeWatch::Watch(const std::string& folder)
{
    if (mFd < 0)
        return -1;
    return ::inotify_add_watch(mFd, folder.c_str(), kWritten | IN_ONLYDIR | IN_DONT_FOLLOW);
}

void FolderChangeWatch::Unwatch(int watch)
{
    if (mFd >= 0 && watch >= 0)
        ::inotify_rm_watch(mFd, watch);
}

void FolderChangeWatch::Collect(const std::function<void(const Change&)>& seen)
{
    if (mFd < 0)
        return;
    // Aligned so each record's header can sit at its offset; one read can return many records.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(mFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // Anything but "nothing more now" leaves what was missed unknown.
            if (count == 0 || errno != EAGAIN)
                seen(Change { -1, {}, true });
            return;
        }
        // Each record is a header followed by `len` bytes of name padded with nulls, so `at`
        // always lands on the next header.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= count;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW)
                seen(Change { -1, {}, true });
            else if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                seen(Change { event.wd, {}, true });
            else if (event.len > 0)
                seen(Change { event.wd, std::string(name, ::strnlen(name, event.len)), false });
        }
    }
}

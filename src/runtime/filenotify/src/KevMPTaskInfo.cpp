/*
 * Builds and tears down the file watcher's shared record. The caller's paths are copied into fixed
 * slots, and a wake pipe and a termination queue are made before the task is created with the
 * record as its parameter. Later deletion paths go through registerNotificationsForFile, which
 * waits until the task leaves its starting state. Stopping sets a flag, writes to the pipe, waits
 * for the task's termination message and frees the record.
 */
#include "filenotify/KevMPTaskInfo.h"

#include "KevEvents.h"
#include "KevTask.h"

#include <standin/kqueue.h>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// A path is stored whole or not at all: a cut one would name another file.
bool FitsSlot(const std::string& path)
{
    return path.size() < kKevPathSlotSize && path.find('\0') == std::string::npos;
}

// Stops at 100 stored paths; a path that does not fit is skipped, and the next one takes its slot.
void CopyPaths(const std::vector<std::string>* paths, std::array<KevMPTaskInfo::PathSlot, kKevMaxFiles>& slots,
    std::int32_t& count)
{
    if (!paths)
        return;
    for (const auto& path : *paths) {
        if (count == kKevMaxFiles)
            return;
        if (!FitsSlot(path))
            continue;
        std::memcpy(slots[std::size_t(count)].data(), path.c_str(), path.size() + 1);
        ++count;
    }
}

// The task's termination is reported on the queue, which StopFileNotifications waits on.
bool StartTask(KevMPTaskInfo& info)
{
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return false;
    info.wakeRead = wake[0];
    info.wakeWrite = wake[1];
    if (MPCreateQueue(&info.termination) != noErr) {
        info.termination = nullptr;
        return false;
    }
    return MPCreateTask(kev::WatcherTask, &info, 0, info.termination, nullptr, nullptr, 0, &info.taskID) == noErr;
}

}

KevMPTaskInfo::~KevMPTaskInfo()
{
    if (wakeRead >= 0)
        close(wakeRead);
    if (wakeWrite >= 0)
        close(wakeWrite);
    if (termination)
        MPDeleteQueue(termination);
}

int KevMPTaskInfo::registerNotificationsForFile(std::string path)
{
    std::unique_lock guard(lock);
    // Waits until the task has left its starting state, so that kq is ready or the watcher has
    // ended.
    stateChanged.wait(guard, [this] { return state != State::starting; });
    if (state == State::ended)
        return -1;
    if (deletionCount >= kKevMaxFiles) {
        kev::Trace("Unable to add monitor file notifications for file " + path
            + ": reached maximum number of monitored files.");
        return -1;
    }
    if (!FitsSlot(path))
        return -1;
    // The path is written into the next free slot before the open, because openFiles points into
    // that slot. The count advances only after the open succeeds, so a failed open leaves the slot
    // free for reuse.
    auto& slot = deletionPaths[std::size_t(deletionCount)];
    std::memcpy(slot.data(), path.c_str(), path.size() + 1);
    const int fd = open(slot.data(), O_EVTONLY);
    if (fd < 0)
        return -1;
    ++deletionCount;
    openFiles[fd] = slot.data();
    if (!kev::WatchForDeletion(kq, fd)) {
        kev::Trace("Unable to add kevents to the kqueue");
        return -1;
    }
    return 0;
}

std::string KevMPTaskInfo::getFileName(int fd) const
{
    std::lock_guard guard(lock);
    auto found = openFiles.find(fd);
    if (state == State::ended || found == openFiles.end())
        return {};
    return kev::FolderOf(found->second);
}

KevMPTaskInfo* RegisterFileNotificationsFor(const std::vector<std::string>* deletionPaths,
    const std::vector<std::string>* modificationPaths, void* userData, KevMPTaskCallback callback)
{
    const std::size_t deletions = deletionPaths ? deletionPaths->size() : 0;
    const std::size_t modifications = modificationPaths ? modificationPaths->size() : 0;
    // Only empty lists are refused here; paths dropped by CopyPaths still give a record.
    if (deletions == 0 && modifications == 0) {
        kev::Trace("HKE: An error occurred during file notification registration: no files were specified.");
        return nullptr;
    }
    auto info = std::make_unique<KevMPTaskInfo>();
    info->callback = callback;
    info->userData = userData;
    CopyPaths(deletionPaths, info->deletionPaths, info->deletionCount);
    CopyPaths(modificationPaths, info->modificationPaths, info->modificationCount);
    // On failure the record is returned already ended, so registration answers -1, getFileName
    // answers empty, and a stop returns without waiting.
    if (!StartTask(*info)) {
        kev::Trace("HKE: An error occurred during file notification registration: error creating MPThread.");
        info->taskID = nullptr;
        info->state = KevMPTaskInfo::State::ended;
    }
    return info.release(); // the caller's until StopFileNotifications
}

void StopFileNotifications(KevMPTaskInfo* info)
{
    // Frees the record on every return path.
    std::unique_ptr<KevMPTaskInfo> owned(info);
    if (!owned || !owned->taskID)
        return;
    {
        std::lock_guard guard(owned->lock);
        // The flag is set under the lock, and the notify reaches any wait on stateChanged.
        owned->stopRequested = true;
    }
    owned->stateChanged.notify_all();
    const char wake = 1;
    // The byte reaches the task through the pipe's read end.
    [[maybe_unused]] const ssize_t written = write(owned->wakeWrite, &wake, 1);
    // Blocks until the task's termination message arrives; only then is the record freed and the
    // pipe and queue closed.
    MPWaitOnQueue(owned->termination, nullptr, nullptr, nullptr, kDurationForever);
}

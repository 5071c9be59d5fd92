#pragma once
// Watches files for deletion or modification on a Multiprocessing Services task of its own and
// reports each change to a callback, which runs on that task.

#include <standin/multiprocessing.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct KevMPTaskInfo;
using KevMPTaskCallback = void (*)(int fd, const KevMPTaskInfo& info);

inline constexpr std::int32_t kKevMaxFiles = 100;
inline constexpr std::size_t kKevPathSlotSize = 1024;

struct KevMPTaskInfo {
    using PathSlot = std::array<char, kKevPathSlotSize>;

    std::array<PathSlot, kKevMaxFiles> deletionPaths {};
    std::array<PathSlot, kKevMaxFiles> modificationPaths {};
    std::int32_t deletionCount = 0;
    std::int32_t modificationCount = 0;
    std::map<int, const char*> openFiles; // descriptor -> the path slot it was opened from
    KevMPTaskCallback callback = nullptr;
    void* userData = nullptr;
    int kq = -1;
    MPTaskID taskID = nullptr;

    // Adds a path to the deletion list of the running watcher: 0 added, -1 refused or failed
    // (also once the watcher has ended).
    int registerNotificationsForFile(std::string path);
    // The folder of the file watched through `fd` (the whole path when it has no "/"); empty for
    // a descriptor the watcher does not know, and once it has ended.
    std::string getFileName(int fd) const;

    // Between the task and callers of the two operations above: one lock guards the lists, the
    // map and the state.
    enum class State { starting, watching, ended };
    mutable std::mutex lock;
    std::condition_variable stateChanged;
    State state = State::starting;
    bool stopRequested = false;
    int wakeRead = -1; // the task's stop signal, a pipe
    int wakeWrite = -1;
    MPQueueID termination = nullptr;

    KevMPTaskInfo() = default;
    ~KevMPTaskInfo();
    KevMPTaskInfo(const KevMPTaskInfo&) = delete;
    KevMPTaskInfo& operator=(const KevMPTaskInfo&) = delete;
};

// Starts a watcher over the deletion and modification paths (each list may be null; at most 100
// paths of at most 1023 bytes each are taken). Null when both lists are empty. The record stays
// valid until StopFileNotifications, also after the task has ended on its own.
KevMPTaskInfo* RegisterFileNotificationsFor(const std::vector<std::string>* deletionPaths,
    const std::vector<std::string>* modificationPaths, void* userData, KevMPTaskCallback callback);

// Ends the watcher's task, waits until it has ended, closes what it watched and frees the
// record. Not to be called from the callback, nor while another thread still uses the record.
void StopFileNotifications(KevMPTaskInfo* info);

#pragma once
// One live configuration window per settings folder: the window holds the folder's lock file
// locked while it lives, so that no second window makes, saves or removes working copies beside
// it. The lock goes with the process, however it ends. Only this user can open the lock file; a
// holder that is no window of this user's (another user's process, through a descriptor from when
// the file was open to others; a taker that has ended; one this user cannot see) gets the file
// replaced by a new one of this user's alone.

#include <filesystem>

class SettingsFolderLock {
public:
    // Throws PPx::RuntimeError 'busy' when a running process of this user's (another window) holds
    // the folder or the holder cannot be told, 'runt' when the lock file cannot be had or is not a
    // plain file of this user's (it is then left as it is); each names the file and what to do.
    explicit SettingsFolderLock(const std::filesystem::path& settingsFolder);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

private:
    int mFile = -1;
};

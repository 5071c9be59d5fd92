#pragma once
// One live configuration window per settings folder: the window holds the folder's lock file
// locked while it lives, so that no second window makes, saves or removes working copies beside
// it. The lock goes with the process, however it ends. Only this user can open the lock file, so
// no other user can hold it and shut the window out.

#include <filesystem>

class SettingsFolderLock {
public:
    // Throws PPx::RuntimeError 'busy' when another window holds the folder, 'runt' when the lock
    // file cannot be opened or is not a plain file of this user's (it is then left as it is).
    explicit SettingsFolderLock(const std::filesystem::path& settingsFolder);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

private:
    int mFile = -1;
};

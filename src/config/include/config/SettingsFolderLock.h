#pragma once
// One live configuration window per settings folder: the window holds the folder locked while it
// lives, so that no second window makes, saves or removes working copies beside it. The lock goes
// with the process, however it ends.

#include <filesystem>

class SettingsFolderLock {
public:
    // Throws PPx::RuntimeError 'busy' when another window holds the folder, 'runt' when the folder
    // cannot be opened.
    explicit SettingsFolderLock(const std::filesystem::path& settingsFolder);
    ~SettingsFolderLock();
    SettingsFolderLock(const SettingsFolderLock&) = delete;
    SettingsFolderLock& operator=(const SettingsFolderLock&) = delete;

private:
    int mFolder = -1;
};

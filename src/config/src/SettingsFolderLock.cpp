#include "config/SettingsFolderLock.h"

#include <standin/ppx.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

SettingsFolderLock::SettingsFolderLock(const std::filesystem::path& settingsFolder)
    : mFolder(::open(settingsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (mFolder < 0)
        throw PPx::RuntimeError('runt', "cannot open the settings folder " + settingsFolder.string() + ": "
                + std::strerror(errno));
    if (::flock(mFolder, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    ::close(mFolder);
    if (error == EWOULDBLOCK)
        throw PPx::RuntimeError('busy', "the menu sets are open in another configuration window");
    throw PPx::RuntimeError('runt', std::string("cannot lock the settings folder: ") + std::strerror(error));
}

SettingsFolderLock::~SettingsFolderLock() { ::close(mFolder); }

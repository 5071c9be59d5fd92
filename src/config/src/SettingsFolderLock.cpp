#include "config/SettingsFolderLock.h"

#include "QvxUtils.h"

#include <standin/ppx.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Beside the set folders; a plain file with a bookkeeping name, so it is never taken for a set.
constexpr const char* kLockFileName = "~lock";

[[noreturn]] void Refuse(int file, const std::filesystem::path& lockFile, const std::string& why)
{
    if (file >= 0)
        ::close(file);
    throw PPx::RuntimeError('runt', "the settings folder's lock file " + lockFile.string() + " " + why
            + "; it was left as it is: remove it to open the window");
}

}

SettingsFolderLock::SettingsFolderLock(const std::filesystem::path& settingsFolder)
{
    const std::filesystem::path lockFile = settingsFolder / kLockFileName;
    // A lock needs only a descriptor: whoever can open the file can hold it, so it must be this
    // user's alone. A link is never followed; a named pipe without a reader fails at once.
    mFile = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (mFile < 0) {
        const int error = errno;
        if (error == ELOOP)
            Refuse(-1, lockFile, "is a link");
        if (error == ENXIO || error == EISDIR)
            Refuse(-1, lockFile, "is not a plain file");
        throw PPx::RuntimeError('runt', "cannot open the lock file " + lockFile.string() + ": " + std::strerror(error));
    }
    struct stat info {};
    if (::fstat(mFile, &info) != 0 || !S_ISREG(info.st_mode))
        Refuse(mFile, lockFile, "is not a plain file");
    if (info.st_uid != ::geteuid())
        Refuse(mFile, lockFile, "belongs to another user");
    // Its mode is shared with the file's other names, which are none of the lock's business.
    if (info.st_nlink != 1)
        Refuse(mFile, lockFile, "has other names");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        if (::fchmod(mFile, S_IRUSR | S_IWUSR) != 0) {
            const std::string why = std::strerror(errno);
            Refuse(mFile, lockFile, "is open to other users and its mode cannot be corrected (" + why + ")");
        }
        std::fprintf(stderr, "%s: the settings folder's lock file %s was open to other users; it is now this "
                "user's alone\n", kOurProductName, lockFile.c_str());
    }
    if (::flock(mFile, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    ::close(mFile);
    if (error == EWOULDBLOCK)
        throw PPx::RuntimeError('busy', "the menu sets are open in another configuration window");
    throw PPx::RuntimeError('runt', std::string("cannot lock the settings folder: ") + std::strerror(error));
}

SettingsFolderLock::~SettingsFolderLock() { ::close(mFile); }

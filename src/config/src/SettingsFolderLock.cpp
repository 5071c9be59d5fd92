#include "config/SettingsFolderLock.h"

#include "LockHolders.h"
#include "QvxUtils.h"

#include <standin/ppx.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Beside the set folders; a plain file with a bookkeeping name, so it is never taken for a set.
constexpr const char* kLockFileName = "~lock";
constexpr const char* kLeftAlone = "it was left as it is: remove it to open the window";

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : mFd(fd) {}
    Descriptor(Descriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(mFd, other.mFd);
        return *this;
    }
    ~Descriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    int Get() const { return mFd; }
    bool Valid() const { return mFd >= 0; }
    int Release() { return std::exchange(mFd, -1); }

private:
    int mFd = -1;
};

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Refuse(const fs::path& lockFile, const std::string& what, const std::string& todo = kLeftAlone)
{
    throw PPx::RuntimeError('runt', "the settings folder's lock file " + lockFile.string() + " " + what + "; " + todo);
}

[[noreturn]] void RefuseBusy(const fs::path& lockFile, pid_t holder)
{
    const std::string opened = "the menu sets are open in another configuration window";
    if (holder > 0)
        throw PPx::RuntimeError('busy', opened + ": its process " + std::to_string(holder) + " holds the lock file "
                + lockFile.string() + "; close that window to open this one");
    throw PPx::RuntimeError('busy', opened + ": a process that cannot be named holds the lock file "
            + lockFile.string() + "; close that window, or remove the lock file when no configuration window is open");
}

// The lock file, made when missing; one of the owner's that cannot be written (made read-only, or
// on a read-only mount) is opened for reading, which is all a lock needs. A link is never
// followed; a named pipe without a reader fails at once.
Descriptor OpenLockFile(const fs::path& lockFile)
{
    constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor file(::open(lockFile.c_str(), O_WRONLY | O_CREAT | kHow, 0600));
    if (!file.Valid() && (errno == EACCES || errno == EROFS)) {
        const int writing = errno;
        file = Descriptor(::open(lockFile.c_str(), O_RDONLY | kHow));
        if (!file.Valid() && errno == ENOENT)
            Refuse(lockFile, "cannot be made (" + Reason(writing) + ")",
                "make the settings folder writable to open the window");
    }
    if (file.Valid())
        return file;
    const int error = errno;
    if (error == ELOOP)
        Refuse(lockFile, "is a link");
    if (error == ENXIO || error == EISDIR)
        Refuse(lockFile, "is not a plain file");
    Refuse(lockFile, "cannot be opened (" + Reason(error) + ")");
}

// A lock needs only a descriptor: whoever can open the file can hold it, so it must be this
// user's alone.
struct stat CheckLockFile(const Descriptor& file, const fs::path& lockFile)
{
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        Refuse(lockFile, "is not a plain file");
    if (info.st_uid != ::geteuid())
        Refuse(lockFile, "belongs to another user");
    // Its mode is shared with the file's other names, which are none of the lock's business.
    if (info.st_nlink != 1)
        Refuse(lockFile, "has other names");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return info;
    if (::fchmod(file.Get(), S_IRUSR | S_IWUSR) == 0) {
        std::fprintf(stderr, "%s: the settings folder's lock file %s was open to other users; it is now this "
                "user's alone\n", kOurProductName, lockFile.c_str());
    } else if (errno == EROFS) {
        // Nothing there can be changed; a holder of another user's is still told apart below.
        std::fprintf(stderr, "%s: the settings folder's lock file %s is open to other users and on a read-only "
                "file system\n", kOurProductName, lockFile.c_str());
    } else {
        Refuse(lockFile, "is open to other users and its mode cannot be corrected (" + Reason(errno) + ")",
            "it was left as it is: make it this user's alone (mode 600) or remove it to open the window");
    }
    return info;
}

// Who holds the busy lock: this user's windows refuse another; another user's process gives up
// the file.
struct Holder {
    enum Kind { kNone, kThisUser, kOtherUser, kUnknown } kind;
    pid_t pid;
};

Holder WhoHolds(const struct stat& info)
{
    const auto holders = FlockHolders(info.st_dev, info.st_ino);
    if (!holders)
        return { Holder::kUnknown, 0 };
    if (holders->empty())
        return { Holder::kNone, 0 };
    Holder found { Holder::kOtherUser, holders->front() };
    for (const pid_t holder : *holders) {
        const std::optional<bool> ours = ProcessRunsFor(holder, ::geteuid());
        if (ours && *ours)
            return { Holder::kThisUser, holder };
        if (!ours)
            found = { Holder::kUnknown, holder };
    }
    return found;
}

bool SameFile(int folder, const std::string& name, const struct stat& file)
{
    struct stat found {};
    return ::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && found.st_dev == file.st_dev
        && found.st_ino == file.st_ino;
}

void RemoveIfSame(int folder, const std::string& name, const struct stat& file)
{
    if (SameFile(folder, name, file))
        ::unlinkat(folder, name.c_str(), 0);
}

// Puts a new lock file, this user's alone and locked already, in the place of `old`, whose lock
// another user's process holds. Invalid when the place changed meanwhile (another window of this
// user's put its own file there, or the file went): it is then left as found.
Descriptor ReplaceLockFile(const fs::path& settingsFolder, const struct stat& old, pid_t holder)
{
    const fs::path lockFile = settingsFolder / kLockFileName;
    const auto refuse = [&](int error) {
        Refuse(lockFile, "is held by another user's process " + std::to_string(holder)
                + " and cannot be replaced (" + Reason(error) + ")",
            "end that process, or make the settings folder writable, to open the window");
    };
    const Descriptor folder(::open(settingsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        refuse(errno);
    // A new name of its own, hidden, made here: nothing that was there is followed or written.
    Descriptor fresh;
    std::string temporary;
    for (unsigned attempt = 0; attempt < 100 && !fresh.Valid(); ++attempt) {
        temporary = std::string(".") + kLockFileName + "-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fresh = Descriptor(::openat(folder.Get(), temporary.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fresh.Valid() && errno != EEXIST)
            break;
    }
    if (!fresh.Valid())
        refuse(errno);
    struct stat made {};
    if (::fstat(fresh.Get(), &made) != 0) {
        const int error = errno;
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        refuse(error);
    }
    // Locked before it is in place, so that no window ever finds it free.
    if (::fchmod(fresh.Get(), S_IRUSR | S_IWUSR) != 0 || ::flock(fresh.Get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        RemoveIfSame(folder.Get(), temporary, made);
        refuse(error);
    }
    // Exchanged, so that what comes out can be checked to be the file whose holder was looked at.
    if (::renameat2(folder.Get(), temporary.c_str(), folder.Get(), kLockFileName, RENAME_EXCHANGE) == 0) {
        if (SameFile(folder.Get(), temporary, old)) {
            RemoveIfSame(folder.Get(), temporary, old);
            return fresh;
        }
        ::renameat2(folder.Get(), temporary.c_str(), folder.Get(), kLockFileName, RENAME_EXCHANGE);
        RemoveIfSame(folder.Get(), temporary, made);
        return Descriptor();
    }
    // A file system without the exchange: a plain rename, which only a window of this user's that
    // starts at the same moment could race.
    if ((errno == EINVAL || errno == ENOSYS)
        && ::renameat(folder.Get(), temporary.c_str(), folder.Get(), kLockFileName) == 0)
        return fresh;
    const int error = errno;
    RemoveIfSame(folder.Get(), temporary, made);
    if (error == ENOENT)
        return Descriptor();
    refuse(error);
    return Descriptor();
}

}

SettingsFolderLock::SettingsFolderLock(const fs::path& settingsFolder)
{
    const fs::path lockFile = settingsFolder / kLockFileName;
    // A holder that lets go meanwhile, or a place that changed while the file was replaced, is met
    // again with the file then there.
    for (int round = 0;; ++round) {
        Descriptor file = OpenLockFile(lockFile);
        const struct stat info = CheckLockFile(file, lockFile);
        if (::flock(file.Get(), LOCK_EX | LOCK_NB) == 0) {
            mFile = file.Release();
            return;
        }
        if (errno != EWOULDBLOCK)
            Refuse(lockFile, "cannot be locked (" + Reason(errno) + ")");
        const Holder holder = WhoHolds(info);
        const bool again = round < 2;
        if (holder.kind == Holder::kNone && again)
            continue;
        if (holder.kind != Holder::kOtherUser)
            RefuseBusy(lockFile, holder.kind == Holder::kThisUser ? holder.pid : 0);
        // Another user's process kept a descriptor from when the file was open to others: the
        // owner gets a file of its own in its place.
        Descriptor fresh = ReplaceLockFile(settingsFolder, info, holder.pid);
        if (fresh.Valid()) {
            std::fprintf(stderr, "%s: the settings folder's lock file %s was held by process %d of another user; a "
                    "new one, this user's alone, took its place\n", kOurProductName, lockFile.c_str(), int(holder.pid));
            mFile = fresh.Release();
            return;
        }
        if (!again)
            RefuseBusy(lockFile, 0);
    }
}

SettingsFolderLock::~SettingsFolderLock() { ::close(mFile); }

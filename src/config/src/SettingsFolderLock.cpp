#include "config/SettingsFolderLock.h"

#include "LockHolders.h"
#include "LockLeftovers.h"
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

constexpr const char* kOpened = "the menu sets are open in another configuration window";
constexpr const char* kCloseOrRemove = "close that window, or remove the lock file when no configuration window is open";

[[noreturn]] void RefuseBusy(const fs::path& lockFile, pid_t holder)
{
    if (holder > 0)
        throw PPx::RuntimeError('busy', std::string(kOpened) + ": its process " + std::to_string(holder)
                + " holds the lock file " + lockFile.string() + "; close that window to open this one");
    throw PPx::RuntimeError('busy', std::string(kOpened) + ": a process that cannot be named holds the lock file "
            + lockFile.string() + "; " + kCloseOrRemove);
}

// Whoever holds the file might be a window: without the lock table nothing tells it apart.
[[noreturn]] void RefuseUntold(const fs::path& lockFile)
{
    throw PPx::RuntimeError('busy', std::string(kOpened) + ", or may be: the lock file " + lockFile.string()
            + " is held, and the kernel's lock table (/proc/locks) cannot be read to tell by whom; " + kCloseOrRemove);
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

// Who holds the busy lock. The lock table names the process that took it; a window takes its lock
// itself and holds it through its own descriptor, and this user's processes always show in its
// /proc. So only a running process of this user's holding it is a window, and refuses another. Any
// other holder gives up the file: another user's process; a taker that has ended while a descriptor
// it shared holds on (its number given again names a process that does not hold it); one this user
// cannot see (another user's under hidepid, another PID namespace's shown as 0).
struct Holder {
    enum Kind { kNone, kWindow, kNoWindow, kUntold } kind;
    pid_t pid;
    std::string named; // how a holder that is no window is named
};

Holder Classify(pid_t pid, const struct stat& info)
{
    const std::string process = "process " + std::to_string(pid);
    const std::optional<bool> ours = ProcessRunsFor(pid, ::geteuid());
    if (!ours)
        return { Holder::kNoWindow, pid,
            pid > 0 ? process + ", which has ended or which this user cannot see" : "a process this user cannot see" };
    if (!*ours)
        return { Holder::kNoWindow, pid, process + " of another user" };
    // Descriptors that cannot be looked at are taken to hold it.
    if (ProcessHoldsFlock(pid, info.st_dev, info.st_ino) == false)
        return { Holder::kNoWindow, pid, process + ", which does not hold it" };
    return { Holder::kWindow, pid, {} };
}

Holder WhoHolds(const struct stat& info)
{
    const auto holders = FlockHolders(info.st_dev, info.st_ino);
    if (!holders)
        return { Holder::kUntold, 0, {} };
    if (holders->empty())
        return { Holder::kNone, 0, {} };
    std::optional<Holder> first;
    for (const pid_t pid : *holders) {
        Holder holder = Classify(pid, info);
        if (holder.kind == Holder::kWindow)
            return holder;
        if (!first)
            first = std::move(holder);
    }
    return *first;
}

bool SameFile(int folder, const std::string& name, const struct stat& file)
{
    struct stat found {};
    return ::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 && found.st_dev == file.st_dev
        && found.st_ino == file.st_ino;
}

Descriptor OpenFolder(const fs::path& settingsFolder)
{
    return Descriptor(::open(settingsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void RemoveIfSame(int folder, const std::string& name, const struct stat& file)
{
    if (SameFile(folder, name, file))
        ::unlinkat(folder, name.c_str(), 0);
}

// Puts a new lock file, this user's alone and locked already, in the place of `old`, whose lock
// a process that is no window of this user's holds. Invalid when the place changed meanwhile
// (another window of this user's put its own file there, or the file went): it is then left as
// found. A window killed on the way leaves its hidden name behind, for the next to remove.
Descriptor ReplaceLockFile(const fs::path& settingsFolder, const struct stat& old, const std::string& holder)
{
    const fs::path lockFile = settingsFolder / kLockFileName;
    const auto refuse = [&](int error) {
        Refuse(lockFile, "is held by " + holder + " and cannot be replaced (" + Reason(error) + ")",
            "end the process that holds it, or make the settings folder writable, to open the window");
    };
    const Descriptor opened = OpenFolder(settingsFolder);
    if (!opened.Valid())
        refuse(errno);
    const int folder = opened.Get();
    // A new name of its own, hidden, made here: nothing that was there is followed or written.
    Descriptor fresh;
    std::string temporary;
    for (unsigned attempt = 0; attempt < 100 && !fresh.Valid(); ++attempt) {
        temporary = SwapName(attempt);
        fresh = Descriptor(::openat(folder, temporary.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fresh.Valid() && errno != EEXIST)
            break;
    }
    if (!fresh.Valid())
        refuse(errno);
    struct stat made {};
    if (::fstat(fresh.Get(), &made) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        refuse(error);
    }
    // Locked before it is in place, so that no window ever finds it free.
    if (::fchmod(fresh.Get(), S_IRUSR | S_IWUSR) != 0 || ::flock(fresh.Get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        RemoveIfSame(folder, temporary, made);
        refuse(error);
    }
    // Exchanged, so that what comes out can be checked to be the file whose holder was looked at.
    if (::renameat2(folder, temporary.c_str(), folder, kLockFileName, RENAME_EXCHANGE) == 0) {
        if (SameFile(folder, temporary, old)) {
            RemoveIfSame(folder, temporary, old);
            return fresh;
        }
        ::renameat2(folder, temporary.c_str(), folder, kLockFileName, RENAME_EXCHANGE);
        RemoveIfSame(folder, temporary, made);
        return Descriptor();
    }
    // A file system without the exchange: a plain rename, which only a window of this user's that
    // starts at the same moment could race.
    if ((errno == EINVAL || errno == ENOSYS)
        && ::renameat(folder, temporary.c_str(), folder, kLockFileName) == 0)
        return fresh;
    const int error = errno;
    RemoveIfSame(folder, temporary, made);
    if (error == ENOENT)
        return Descriptor();
    refuse(error);
    return Descriptor();
}

// The lock file, locked: the one in place, or a new one put in the place of one that no window of
// this user's holds.
Descriptor TakeLock(const fs::path& settingsFolder)
{
    const fs::path lockFile = settingsFolder / kLockFileName;
    // A holder that lets go meanwhile, or a place that changed while the file was replaced, is met
    // again with the file then there.
    for (int round = 0;; ++round) {
        Descriptor file = OpenLockFile(lockFile);
        const struct stat info = CheckLockFile(file, lockFile);
        if (::flock(file.Get(), LOCK_EX | LOCK_NB) == 0)
            return file;
        if (errno != EWOULDBLOCK)
            Refuse(lockFile, "cannot be locked (" + Reason(errno) + ")");
        const Holder holder = WhoHolds(info);
        const bool again = round < 2;
        if (holder.kind == Holder::kNone && again)
            continue;
        if (holder.kind == Holder::kUntold)
            RefuseUntold(lockFile);
        if (holder.kind != Holder::kNoWindow)
            RefuseBusy(lockFile, holder.kind == Holder::kWindow ? holder.pid : 0);
        // A descriptor kept from when the file was open to others, or shared by a taker that has
        // ended: the owner gets a file of its own in its place.
        Descriptor fresh = ReplaceLockFile(settingsFolder, info, holder.named);
        if (fresh.Valid()) {
            std::fprintf(stderr, "%s: the settings folder's lock file %s was held by %s; a new one, this user's "
                    "alone, took its place\n", kOurProductName, lockFile.c_str(), holder.named.c_str());
            return fresh;
        }
        if (!again)
            RefuseBusy(lockFile, 0);
    }
}

}

SettingsFolderLock::SettingsFolderLock(const fs::path& settingsFolder)
{
    Descriptor lock = TakeLock(settingsFolder);
    // What windows killed in the middle of a swap left.
    const Descriptor folder = OpenFolder(settingsFolder);
    if (folder.Valid())
        RemoveSwapLeftovers(folder.Get());
    mFile = lock.Release();
}

SettingsFolderLock::~SettingsFolderLock() { ::close(mFile); }

#include "standin/core/replace_file.h"

#include "save_leftovers.h"
#include "standin/core/descriptor.h"
#include "standin/core/save_steps.h"
#include "standin/core/write_failure.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <utility>

namespace standin {
namespace {

bool WriteAll(int fd, std::string_view content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t count = ::write(fd, content.data() + done, content.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

using TemporaryNumber = std::random_device::result_type;
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string TemporaryPrefix(const std::string& target_name) { return "~" + target_name + "."; }

std::string TemporaryName(const std::string& target_name, TemporaryNumber number)
{
    return TemporaryPrefix(target_name) + std::to_string(number) + std::string(kTemporarySuffix);
}

// A temporary file that a running save writes is held locked by it; one nobody holds was left by a
// save that died. Only this user's regular files are touched.
void RemoveIfStale(const std::filesystem::path& path)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {}, named {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)
        || opened.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    if (::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
        ::unlink(path.c_str());
}

void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& target_name)
{
    for (const std::string& name : detail::TakeSaveLeftovers(folder, target_name))
        RemoveIfStale(folder / name);
}

// Creates the temporary 0600 and holds it locked while the save writes it.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target.parent_path() / TemporaryName(target.filename().string(), entropy());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat held {};
        // Another save's clean-up may have taken it between the creation and the lock.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && held.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    return -1;
}

// What creating the file with open(..., mode) would have given. The mask is read, not set and
// restored, so that other threads creating files meanwhile are not affected.
mode_t NewFileMode(mode_t mode)
{
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) {
            mask = mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    return mode & 07777 & ~mask;
}

}

bool IsSaveTemporaryOf(const std::string& target_name, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(target_name);
    const std::string_view suffix = kTemporarySuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

bool IsSaveTemporary(const std::string& name) { return !detail::TargetOfTemporary(name).empty(); }

std::size_t LongestReplaceableName(const std::string& folder)
{
    long most = -1;
    // A folder not made yet will be made on the file system of the nearest one above it.
    for (std::filesystem::path at = folder.empty() ? "." : folder;; at = at.parent_path()) {
        most = ::pathconf(at.c_str(), _PC_NAME_MAX);
        if (most > 0 || !at.has_relative_path())
            break;
    }
    const std::size_t name_max = most > 0 ? std::size_t(most) : std::size_t(NAME_MAX);
    const std::size_t added = TemporaryName("", std::numeric_limits<TemporaryNumber>::max()).size();
    return name_max > added ? name_max - added : 0;
}

void RemoveStaleSaveTemporaries(const std::string& folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (IsSaveTemporary(entry->path().filename().string()))
            RemoveIfStale(entry->path());
}

StagedFile::StagedFile(std::string target, std::string temporary, int fd, mode_t mode)
    : target_(std::move(target))
    , temporary_(std::move(temporary))
    , fd_(fd)
    , mode_(mode)
{
    struct stat written {};
    if (::fstat(fd_, &written) == 0) {
        device_ = written.st_dev;
        inode_ = written.st_ino;
    }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_))
    , temporary_(std::exchange(other.temporary_, std::string()))
    , fd_(std::exchange(other.fd_, -1))
    , mode_(other.mode_)
    , device_(other.device_)
    , inode_(other.inode_)
{
}

StagedFile::~StagedFile()
{
    // Unlinked while still locked, when it is: no clean-up takes it for a leftover meanwhile.
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    if (fd_ >= 0)
        ::close(fd_);
}

void StagedFile::LetGo()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

bool StagedFile::PutInPlace()
{
    if (temporary_.empty())
        return false;
    SaveStep();
    if (TakePutFailure(target_))
        return false;
    // The lock goes with the close, after the rename: no clean-up takes a finished file.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return false;
    temporary_.clear();
    // One let go is opened again under the target's name, never through a link put there since.
    Descriptor fd(fd_ >= 0 ? std::exchange(fd_, -1) : ::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    // Given its mode only under the target's name: a save killed at any point leaves no temporary
    // that others may read.
    bool ok = ::fchmod(fd.get(), mode_) == 0;
    ok = fd.Close() && ok;
    if (!ok)
        return false;
    const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    Descriptor folder_fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_fd.get() >= 0)
        ::fsync(folder_fd.get());
    return true;
}

std::optional<StagedFile> StageFileContent(const std::string& path, std::string_view content, mode_t new_file_mode)
{
    const std::filesystem::path target(path);
    if (target.filename().empty())
        return std::nullopt;
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return std::nullopt;
    if (TakeWriteFailure(target.string()))
        return std::nullopt;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    RemoveStaleTemporaries(folder, target.filename().string());

    std::filesystem::path temporary;
    Descriptor fd(CreateTemporaryBeside(target, temporary));
    if (fd.get() < 0)
        return std::nullopt;
    SaveStep();
    if (!WriteAll(fd.get(), content) || ::fsync(fd.get()) != 0) {
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    const mode_t mode = exists && S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : NewFileMode(new_file_mode);
    StagedFile staged(target.string(), temporary.string(), fd.get(), mode);
    (void)fd.Release();
    return staged;
}

bool ReplaceFileContent(const std::string& path, std::string_view content, mode_t new_file_mode)
{
    std::error_code error;
    std::filesystem::path target(path);
    if (std::filesystem::is_symlink(target, error)) {
        target = std::filesystem::canonical(target, error);
        if (error)
            return false;
    }
    std::optional<StagedFile> staged = StageFileContent(target.string(), content, new_file_mode);
    if (!staged)
        return false;
    return staged->PutInPlace();
}

}

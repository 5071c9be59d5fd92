/*
 * Every open goes through UserFile. It opens non-blocking, keeps the descriptor only for a regular
 * file, and then makes it blocking again. Read checks the fstat size against the limit before
 * allocating anything. It then reads into a buffer one byte larger than that size, so growth shows
 * up, and grows in 64 KiB steps up to one byte past the limit. The no-follow variant adds
 * O_NOFOLLOW, so a link fails with ELOOP and is reported as kNotRegular.
 */
#include "standin/core/read_file.h"
#include "standin/core/read_file_no_follow.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

namespace {

FileRead Refused(FileRead::Status status, std::string reason)
{
    FileRead result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

FileRead Read(const std::string& path, std::size_t most_bytes, bool follow_links)
{
    UserFile file(path, O_RDONLY | (follow_links ? 0 : O_NOFOLLOW));
    if (!file.ok())
        return Refused(file.status(), file.reason());
    const int fd = file.fd();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Refused(FileRead::Status::kFailed, std::string("it cannot be read: ") + std::strerror(errno));
    // Refused before any buffer is sized, so an oversized file is never allocated.
    if (std::uintmax_t(info.st_size) > most_bytes)
        return Refused(FileRead::Status::kTooLarge,
            "it is larger than " + std::to_string(most_bytes) + " bytes (" + std::to_string(info.st_size) + ")");
    FileRead result;
    // The file may grow after the check: one byte past the limit says so without reading on.
    result.bytes.resize(std::size_t(info.st_size) + 1);
    std::size_t done = 0;
    bool failed = false;
    while (done < result.bytes.size()) {
        // An interrupted read is retried. Zero bytes read means end of file and ends the loop.
        const ssize_t count = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            failed = true;
        if (count <= 0)
            break;
        done += std::size_t(count);
        // Grown past what was found, up to one byte beyond the limit.
        const std::size_t cap = most_bytes == SIZE_MAX ? SIZE_MAX : most_bytes + 1;
        if (done == result.bytes.size() && done < cap)
            result.bytes.resize(done + std::min<std::size_t>(65536, cap - done));
    }
    // errno is captured right after the loop, before building strings could change it.
    const int error = errno;
    if (failed)
        return Refused(FileRead::Status::kFailed, std::string("it cannot be read: ") + std::strerror(error));
    if (done > most_bytes)
        return Refused(FileRead::Status::kTooLarge, "it is larger than " + std::to_string(most_bytes) + " bytes");
    result.bytes.resize(done);
    result.status = FileRead::Status::kRead;
    return result;
}

}

UserFile::UserFile(const std::string& path, int flags, mode_t mode)
{
    // O_NONBLOCK keeps a named pipe from holding the open until a writer comes. O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        const int error = errno;
        m_error = error;
        if (error == ELOOP && (flags & O_NOFOLLOW)) {
            m_status = FileRead::Status::kNotRegular;
            m_reason = "it is a link";
        } else if (error == ENXIO) {
            // A named pipe without a reader answers a write-only open so.
            m_status = FileRead::Status::kNotRegular;
            m_reason = "it is not a regular file";
        } else {
            // ENOTDIR, a component of the path that is not a folder, also counts as missing.
            m_status = error == ENOENT || error == ENOTDIR ? FileRead::Status::kMissing : FileRead::Status::kFailed;
            m_reason = std::string("it cannot be opened: ") + std::strerror(error);
        }
        return;
    }
    struct stat info {};
    // A failed fstat is treated like a file that is not regular.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_status = FileRead::Status::kNotRegular;
        m_reason = "it is not a regular file";
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_status = FileRead::Status::kRead;
}

UserFile::~UserFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// After release the destructor no longer closes the descriptor.
int UserFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

FileRead ReadUserFile(const std::string& path, std::size_t most_bytes) { return Read(path, most_bytes, true); }

FileRead ReadUserFileNoFollow(const std::string& path, std::size_t most_bytes) { return Read(path, most_bytes, false); }

}

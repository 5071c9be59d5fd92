#pragma once
// Opening a user's file, the one way every reader (and every appender, the trace log included)
// opens them: without blocking (a named pipe or device in the file's place cannot hold the program
// up) and only a regular file; reading one whole, only up to a size fitting the file's kind,
// checked before anything is read.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace standin {

// Limits by kind of file, a few MiB each: far beyond what the system writes.
inline constexpr std::size_t kMostPropertyListBytes = std::size_t(8) << 20; // preferences, property lists
inline constexpr std::size_t kMostHotKeysBytes = std::size_t(4) << 20;
inline constexpr std::size_t kMostMenuBytes = std::size_t(8) << 20; // menus, command sets, settings
inline constexpr std::size_t kMostSkinBytes = std::size_t(4) << 20; // skin descriptions
inline constexpr std::size_t kMostPaletteBytes = std::size_t(8) << 20;
inline constexpr std::size_t kMostPictureBytes = std::size_t(32) << 20;

struct FileRead {
    enum class Status { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
    Status status = Status::kFailed;
    std::string bytes;  // the content, when read
    std::string reason; // why it was not read, for a trace or error line

    bool ok() const { return status == Status::kRead; }
};

// A user's file opened with `flags` as for open(2) (O_CREAT makes it with `mode`), then made
// blocking again once it is known to be a regular file. Closed with the object.
class UserFile {
public:
    UserFile(const std::string& path, int flags, mode_t mode = 0644);
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The descriptor, now the caller's to close.
    int release();
    // Why it is not open: kMissing, kNotRegular or kFailed, and a text for a trace or error line.
    FileRead::Status status() const { return m_status; }
    const std::string& reason() const { return m_reason; }
    // The system's error number when the open itself failed, else 0.
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    FileRead::Status m_status = FileRead::Status::kFailed;
    std::string m_reason;
};

// The whole content of the file at `path`, when it is a regular file of at most `most_bytes`.
FileRead ReadUserFile(const std::string& path, std::size_t most_bytes);

}

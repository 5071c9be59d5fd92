#pragma once
// Reading a user's file whole, the one way every reader of user files opens them: without blocking
// (a named pipe or device in the file's place cannot hold the program up), only a regular file,
// and only up to a size fitting the file's kind, checked before anything is read.

#include <cstddef>
#include <string>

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

// The whole content of the file at `path`, when it is a regular file of at most `most_bytes`.
FileRead ReadUserFile(const std::string& path, std::size_t most_bytes);

}

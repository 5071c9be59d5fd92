#pragma once
// Files a careless or hostile local user leaves where the programs read: a named pipe nobody
// writes to, and a sparse file larger than a limit that takes no disk space.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace trelvo::test {

// Makes a named pipe at `path` and runs `call`: true when it returned within `most` while nobody
// opened the pipe's other end. A call blocked in open is let go afterwards (the other end is
// opened and closed), so that a failing test still ends.
bool ReturnsDespiteNamedPipe(const std::filesystem::path& path, const std::function<void()>& call,
    std::chrono::milliseconds most = std::chrono::milliseconds(3000));

// A file of `size` bytes that holds no data blocks; its first bytes are `head`.
void WriteSparseFile(const std::filesystem::path& path, std::uintmax_t size, const std::string& head = "");

}

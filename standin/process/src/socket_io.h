#pragma once
// Low-level socket helpers shared by the listener and the client channel.

#include "standin/process/socket.h"

#include <filesystem>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

namespace standin {

std::optional<ucred> PeerCredentials(int fd);
// Writes all of `bytes`, waiting for room when the socket is non-blocking.
bool WriteAll(int fd, const Bytes& bytes);
// Throws std::length_error when the path does not fit a socket address.
sockaddr_un AddressFor(const std::filesystem::path& path);

}

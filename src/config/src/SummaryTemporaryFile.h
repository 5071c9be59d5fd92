#pragma once
// The summary's temporary file lies under a fixed name in a folder everybody may write to: only an
// entry of the user's own is removed or read, and never through a link.

#include <string>

#include <sys/types.h>

// Removes the user's own leftover at `path` (a regular file or a link). False, with a line on
// standard error, when the entry there belongs to someone else or cannot be removed.
bool ClearOwnLeftover(const std::string& path, uid_t user);

// Copies the regular file at `path`, the user's own with one link, opened without following a
// link, to `destination` as a complete new file. False, with a line on standard error, otherwise.
bool CopyOwnFile(const std::string& path, uid_t user, const std::string& destination);

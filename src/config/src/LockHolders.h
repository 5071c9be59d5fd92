#pragma once
// Who holds a whole-file lock (flock): the kernel's lock table, /proc/locks, names the process
// that took it, and /proc/<pid>/status that process's users.

#include <sys/types.h>

#include <optional>
#include <vector>

// The processes holding flock locks on the file of that device and inode; waiters are not
// holders. The number is that of the process that took the lock: one this process cannot see
// (another PID namespace) appears as 0, and so does one that has ended while a descriptor it passed
// on still holds the lock (unless its number was given again meanwhile). Nullopt when the table
// cannot be read.
std::optional<std::vector<pid_t>> FlockHolders(dev_t device, ino_t inode);

// Whether the process runs for `user`, by its real or effective uid; nullopt when that cannot be
// learnt (the process is gone or hidden).
std::optional<bool> ProcessRunsFor(pid_t process, uid_t user);

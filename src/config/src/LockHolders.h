#pragma once
// Who holds a whole-file lock (flock): the kernel's lock table, /proc/locks, names the process
// that took it, and /proc/<pid>/status that process's users.

#include <sys/types.h>

#include <optional>
#include <vector>

// The processes holding flock locks on the file of that device and inode; waiters are not
// holders. The number is that of the process that took the lock, also after it has ended while a
// descriptor it shared still holds the lock (the number may then be given to another process). Seen
// from a PID namespace other than the first, one this process cannot see (another namespace's) or
// one that has ended appears as 0. Nullopt when the table cannot be read.
std::optional<std::vector<pid_t>> FlockHolders(dev_t device, ino_t inode);

// Whether the process runs for `user`, by its real or effective uid; nullopt when that cannot be
// learnt (the process is gone or hidden).
std::optional<bool> ProcessRunsFor(pid_t process, uid_t user);

// Whether a flock lock on the file of that device and inode is held through one of the process's
// descriptors; nullopt when its descriptors cannot be looked at (the process is gone, hidden or not
// this user's to look into).
std::optional<bool> ProcessHoldsFlock(pid_t process, dev_t device, ino_t inode);

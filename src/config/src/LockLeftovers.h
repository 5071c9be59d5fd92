#pragma once
// The hidden names a window gives the lock files it exchanges while it puts a new lock file in the
// place of one held by a process that is no window of this user's, and what a window killed in the
// middle of that leaves behind.

#include <sys/types.h>

#include <string>

// ".~lock-<this process>-<attempt>": hidden, and never the name of a set.
std::string SwapName(unsigned attempt);

// Removes from the folder (a descriptor) the files of swap names whose process no longer runs for
// this user: plain files of this user's only; a link or anything else is left alone. For the
// window holding the lock, when no swap of its own is under way.
void RemoveSwapLeftovers(int folder);

#pragma once
// The watcher's 4-second waits between tries to open a deleted file again. Tests replace them so
// that nothing sleeps and the file can come back during a wait.

#include <chrono>
#include <functional>

namespace kev {

using RetryWait = std::function<void(std::chrono::seconds)>;

// Runs on the watcher's task; an empty function restores the real wait, which a stop cuts short.
void SetRetryWait(RetryWait wait);
RetryWait CurrentRetryWait();

}

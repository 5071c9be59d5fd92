#pragma once
// Waiting for what another thread or process does: one bounded poll serves every test.

#include <chrono>
#include <functional>

namespace trelvo::test {

// How long a test waits for another thread or process before it gives up. Generous, since a wait
// ends as soon as its condition holds and a loaded machine or the sanitizers must not fail it.
inline constexpr std::chrono::milliseconds kWaitLimit { 20000 };

// Checks `done`, calling `step` between checks (a short sleep, or a pass of the caller's event
// loop), until it holds or `limit` passes; whether it held at the last check.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step,
    std::chrono::milliseconds limit = kWaitLimit);
// The same, sleeping 10 ms between checks.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

}

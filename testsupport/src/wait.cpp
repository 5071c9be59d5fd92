#include "testsupport/wait.h"

#include <thread>

namespace trelvo::test {

// Polls done until it holds or limit passes, running step between checks; the overload below steps
// by sleeping 10 ms.
bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // After the deadline done is checked once more, so with a zero limit and a false condition
        // step is never called.
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        step();
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return WaitUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, limit);
}

}

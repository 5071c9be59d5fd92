#pragma once
// Hands work from any thread to the main thread's event loop (a one-shot timer); the caller does
// not wait. An exception from the work is caught and dropped there.

#include <functional>

namespace qvx {

void RunOnMainThread(std::function<void()> work);

}

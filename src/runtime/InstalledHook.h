#pragma once
// A function a program or a test installs for a seam, read from any thread.

#include <mutex>

namespace qvx {

template <class Function>
class InstalledHook {
public:
    void set(Function function)
    {
        std::lock_guard lock(mMutex);
        mFunction = std::move(function);
    }
    // A copy, so that the call runs outside the lock.
    Function get()
    {
        std::lock_guard lock(mMutex);
        return mFunction;
    }

private:
    std::mutex mMutex;
    Function mFunction;
};

}

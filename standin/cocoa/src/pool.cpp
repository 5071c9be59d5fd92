#include "standin/cocoa.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// A pool kept in a static of the caller may outlive this state at exit; it then has nothing to do.
std::atomic<bool> gStateGone { false };

struct Pools {
    // The process ends: what the pools still hold is released, as draining them would.
    ~Pools()
    {
        gStateGone = true;
        for (auto& pool : stack)
            for (CFTypeRef object : pool)
                CFRelease(object);
        for (CFTypeRef object : leaked)
            CFRelease(object);
    }
    std::mutex mutex;
    std::vector<std::vector<CFTypeRef>> stack;
    std::vector<CFTypeRef> leaked; // kept reachable: nothing owns them any more
};

Pools& Shared()
{
    static Pools pools;
    return pools;
}

std::atomic<unsigned> gPoolsCreated { 0 };
std::atomic<unsigned> gApplicationLoads { 0 };

}

CFTypeRef NSAutorelease(CFTypeRef object)
{
    if (!object)
        return object;
    auto& pools = Shared();
    std::lock_guard lock(pools.mutex);
    if (pools.stack.empty()) {
        std::fprintf(stderr, "*** autoreleased with no pool in place - just leaking\n");
        pools.leaked.push_back(object);
    } else {
        pools.stack.back().push_back(object);
    }
    return object;
}

NSAutoreleasePool::NSAutoreleasePool()
{
    auto& pools = Shared();
    std::lock_guard lock(pools.mutex);
    pools.stack.emplace_back();
    ++gPoolsCreated;
}

NSAutoreleasePool::~NSAutoreleasePool()
{
    if (gStateGone)
        return;
    std::vector<CFTypeRef> objects;
    {
        auto& pools = Shared();
        std::lock_guard lock(pools.mutex);
        objects = std::move(pools.stack.back());
        pools.stack.pop_back();
    }
    for (CFTypeRef object : objects)
        CFRelease(object);
}

BOOL NSApplicationLoad()
{
    ++gApplicationLoads;
    return YES;
}

namespace standin::cocoa {

unsigned PoolsCreated() { return gPoolsCreated; }
unsigned ApplicationLoads() { return gApplicationLoads; }

}

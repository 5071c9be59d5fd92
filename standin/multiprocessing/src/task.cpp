#include "standin/multiprocessing.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>

#include <limits.h>
#include <pthread.h>

namespace {

struct TaskStart {
    TaskProc entry;
    void* parameter;
};

void* RunTask(void* raw)
{
    std::unique_ptr<TaskStart> start(static_cast<TaskStart*>(raw));
    try {
        start->entry(start->parameter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MPCreateTask: a task ended with an exception: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "MPCreateTask: a task ended with an exception\n");
    }
    return nullptr;
}

// Task IDs are numbers; nothing looks behind them.
std::atomic<std::uintptr_t> g_next_task { 1 };

class ThreadAttributes {
public:
    ThreadAttributes() { m_ok = pthread_attr_init(&m_attr) == 0; }
    ~ThreadAttributes()
    {
        if (m_ok)
            pthread_attr_destroy(&m_attr);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    bool Configure(ByteCount stack_size)
    {
        if (!m_ok || pthread_attr_setdetachstate(&m_attr, PTHREAD_CREATE_DETACHED) != 0)
            return false;
        if (stack_size == 0)
            return true;
        const ByteCount least = PTHREAD_STACK_MIN;
        return pthread_attr_setstacksize(&m_attr, stack_size < least ? least : stack_size) == 0;
    }
    pthread_attr_t* get() { return &m_attr; }

private:
    pthread_attr_t m_attr;
    bool m_ok = false;
};

}

OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue, void*, void*,
    MPTaskOptions options, MPTaskID* task)
{
    if (!entryPoint || notifyQueue || options != 0)
        return paramErr;
    ThreadAttributes attributes;
    if (!attributes.Configure(stackSize))
        return kMPInsufficientResourcesErr;
    auto start = std::make_unique<TaskStart>(TaskStart { entryPoint, parameter });
    pthread_t thread;
    if (pthread_create(&thread, attributes.get(), RunTask, start.get()) != 0)
        return kMPInsufficientResourcesErr;
    start.release(); // the thread owns it now
    if (task)
        *task = reinterpret_cast<MPTaskID>(g_next_task.fetch_add(1));
    return noErr;
}

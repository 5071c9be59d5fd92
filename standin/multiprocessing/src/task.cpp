/*
 * Runs MP tasks as detached pthreads, each started through RunTask with a heap TaskStart that the
 * new thread takes over. RunTask calls the entry point and turns any escaping exception into
 * kMPTaskAbortedErr with a line on stderr. It then posts the termination message to the notify
 * queue if one was given. Task IDs come from a counter and are not tracked afterwards.
 */
#include "standin/multiprocessing.h"
#include "queue_registry.h"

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
    MPQueueID notify;
    void* termination1;
    void* termination2;
};

void* RunTask(void* raw)
{
    // Taking ownership first frees the start block however the task ends.
    std::unique_ptr<TaskStart> start(static_cast<TaskStart*>(raw));
    OSStatus result = kMPTaskAbortedErr;
    try {
        result = start->entry(start->parameter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MPCreateTask: a task ended with an exception: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "MPCreateTask: a task ended with an exception\n");
    }
    if (start->notify)
        standin::mp::PostToQueue(start->notify, start->termination1, start->termination2,
            reinterpret_cast<void*>(std::intptr_t(result)));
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
        // Requests below PTHREAD_STACK_MIN are raised to it rather than refused.
        const ByteCount least = PTHREAD_STACK_MIN;
        return pthread_attr_setstacksize(&m_attr, stack_size < least ? least : stack_size) == 0;
    }
    pthread_attr_t* get() { return &m_attr; }

private:
    pthread_attr_t m_attr;
    bool m_ok = false;
};

}

OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
    void* terminationParameter1, void* terminationParameter2, MPTaskOptions options, MPTaskID* task)
{
    if (!entryPoint || options != 0)
        return paramErr;
    // The queue may still be deleted before the task ends; PostToQueue then drops the message.
    if (notifyQueue && !standin::mp::QueueExists(notifyQueue))
        return kMPInvalidIDErr;
    ThreadAttributes attributes;
    if (!attributes.Configure(stackSize))
        return kMPInsufficientResourcesErr;
    auto start = std::make_unique<TaskStart>(
        TaskStart { entryPoint, parameter, notifyQueue, terminationParameter1, terminationParameter2 });
    pthread_t thread;
    if (pthread_create(&thread, attributes.get(), RunTask, start.get()) != 0)
        return kMPInsufficientResourcesErr;
    // Released only once pthread_create has succeeded; on failure the unique_ptr still frees the
    // block.
    start.release(); // the thread owns it now
    if (task)
        *task = reinterpret_cast<MPTaskID>(g_next_task.fetch_add(1));
    return noErr;
}

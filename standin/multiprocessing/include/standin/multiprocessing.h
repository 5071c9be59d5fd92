#pragma once
// Multiprocessing Services: preemptive tasks, each a POSIX thread of its own.

#include "standin/core.h"

struct OpaqueMPTaskID;
using MPTaskID = OpaqueMPTaskID*;
struct OpaqueMPQueueID;
using MPQueueID = OpaqueMPQueueID*;
using MPTaskOptions = UInt32;
using TaskProc = OSStatus (*)(void* parameter);
// Milliseconds when positive, microseconds when negative.
using Duration = SInt32;

enum : Duration {
    kDurationImmediate = 0,
    kDurationForever = 0x7FFFFFFF,
};

enum : OSStatus {
    kMPInsufficientResourcesErr = -29298,
    kMPInvalidIDErr = -29299,
    kMPTimeoutErr = -29296,
    kMPDeletedErr = -29295,
    kMPTaskAbortedErr = -29297,
};

// Starts `entryPoint(parameter)` on a new detached thread with a stack of `stackSize` bytes (0:
// the default). When `notifyQueue` is given, the task's end posts one message to it:
// (terminationParameter1, terminationParameter2, the task's result), after the entry point has
// returned (kMPTaskAbortedErr as the result when it threw). The options must be 0 (paramErr
// otherwise), the queue a live one (kMPInvalidIDErr); kMPInsufficientResourcesErr when the
// thread cannot be made. `task` may be null.
OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
    void* terminationParameter1, void* terminationParameter2, MPTaskOptions options, MPTaskID* task);

// Message queues, here only as termination queues: a message is three pointers. An unknown
// queue ID answers kMPInvalidIDErr.
OSStatus MPCreateQueue(MPQueueID* queue);
// Waiters still blocked on the queue return kMPDeletedErr; a task's later message is dropped.
OSStatus MPDeleteQueue(MPQueueID queue);
// Takes the oldest message (each out-parameter may be null); kMPTimeoutErr when none arrives
// within `timeout`.
OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3, Duration timeout);

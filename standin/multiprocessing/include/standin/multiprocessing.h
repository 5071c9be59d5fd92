#pragma once
// Multiprocessing Services: preemptive tasks, each a POSIX thread of its own.

#include "standin/core.h"

struct OpaqueMPTaskID;
using MPTaskID = OpaqueMPTaskID*;
struct OpaqueMPQueueID;
using MPQueueID = OpaqueMPQueueID*;
using MPTaskOptions = UInt32;
using TaskProc = OSStatus (*)(void* parameter);

enum : OSStatus {
    kMPInsufficientResourcesErr = -29298,
};

// Starts `entryPoint(parameter)` on a new detached thread with a stack of `stackSize` bytes (0:
// the default). The termination queue must be null and the options 0 (paramErr otherwise);
// kMPInsufficientResourcesErr when the thread cannot be made. `task` may be null.
OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
    void* terminationParameter1, void* terminationParameter2, MPTaskOptions options, MPTaskID* task);

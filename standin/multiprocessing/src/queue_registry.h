#pragma once
// Between tasks and queues: a task's end posts its termination message here.

#include "standin/multiprocessing.h"

namespace standin::mp {

// Drops the message when the queue no longer exists.
void PostToQueue(MPQueueID id, void* param1, void* param2, void* param3);
bool QueueExists(MPQueueID id);

}

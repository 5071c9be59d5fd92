#pragma once
// The watcher task's body; its parameter is the KevMPTaskInfo.

#include <standin/multiprocessing.h>

namespace kev {

OSStatus WatcherTask(void* parameter);

}

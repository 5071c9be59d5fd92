#pragma once
// Keeps this process, and the threads and processes it starts afterwards, on the one processor it
// is running on. A round trip between threads or processes wakes a thread on each side: spread
// over a busy machine's processors, each wake-up lands wherever the scheduler finds room, and
// whether the two sides share a processor changes from run to run (a peer's echo took 35 us in one
// run and 150-220 us in the next) far more than the work of either side does. On one processor a
// path and its baseline hand over alike in every run.

#include <sched.h>

namespace bench_support {

inline void KeepToOneProcessor()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

}

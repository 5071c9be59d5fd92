#pragma once
// Keeps this process, the threads and the processes it starts afterwards, on two of the processors
// it may use. A round trip between processes wakes a thread on each side; spread over every
// processor of a busy machine, each wake-up lands wherever the scheduler finds room, and where that
// is changes from run to run far more than the work of either side does. On two shared processors
// a path and its baseline wake up alike. Does nothing where fewer than two are allowed.

#include <sched.h>

namespace bench_support {

inline void KeepToTwoProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    if (taken == 2)
        sched_setaffinity(0, sizeof two, &two);
}

}

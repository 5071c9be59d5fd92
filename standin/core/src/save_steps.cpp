/*
 * Counts down SaveStep calls after EndProcessAtSaveStep arms a step, sending SIGKILL to the
 * process at that step; zero disarms.
 */
#include "standin/core/save_steps.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace standin {
namespace {

std::atomic<unsigned> stepsLeft { 0 };

}

void EndProcessAtSaveStep(unsigned step) { stepsLeft = step; }

void SaveStep()
{
    unsigned left = stepsLeft.load();
    while (left > 0 && !stepsLeft.compare_exchange_weak(left, left - 1)) { }
    if (left == 1)
        ::kill(::getpid(), SIGKILL);
}

}

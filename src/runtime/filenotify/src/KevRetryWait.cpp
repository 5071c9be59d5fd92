/*
 * Keeps one process-wide retry wait that SetRetryWait replaces and CurrentRetryWait reads back.
 */
#include "filenotify/KevRetryWait.h"

#include "InstalledHook.h"

namespace kev {

namespace {

qvx::InstalledHook<RetryWait> g_wait;

}

void SetRetryWait(RetryWait wait) { g_wait.set(std::move(wait)); }

RetryWait CurrentRetryWait() { return g_wait.get(); }

}

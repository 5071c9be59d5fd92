#include "filenotify/KevRetryWait.h"

#include <mutex>

namespace kev {

namespace {

std::mutex g_mutex;
RetryWait g_wait;

}

void SetRetryWait(RetryWait wait)
{
    std::lock_guard lock(g_mutex);
    g_wait = std::move(wait);
}

RetryWait CurrentRetryWait()
{
    std::lock_guard lock(g_mutex);
    return g_wait;
}

}

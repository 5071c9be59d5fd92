/*
 * Implements sysctlbyname for the one name "sysctl.proc_native", answering from a choice set in
 * process or read once from TRELVO_STANDIN_PROC_NATIVE, stored in a lazily filled atomic as the
 * session state is.
 */
#include "standin/system.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace standin::system {

namespace {

std::atomic<int> g_answer { -1 };

ProcNative FromEnvironment()
{
    const char* text = std::getenv("TRELVO_STANDIN_PROC_NATIVE");
    std::string_view value = text ? text : "";
    if (value == "native")
        return ProcNative::kNative;
    if (value == "translated")
        return ProcNative::kTranslated;
    if (value == "failing")
        return ProcNative::kFailing;
    return ProcNative::kUnsupported;
}

ProcNative CurrentAnswer()
{
    int answer = g_answer.load();
    if (answer < 0) {
        answer = int(FromEnvironment());
        g_answer.store(answer);
    }
    return ProcNative(answer);
}

}

void SetProcNative(ProcNative answer) { g_answer.store(int(answer)); }

}

extern "C" int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, void* newp, std::size_t newlen)
{
    using standin::system::ProcNative;
    // Every other name, or a null one, fails with ENOENT before any answer is chosen.
    if (!name || std::strcmp(name, "sysctl.proc_native") != 0) {
        errno = ENOENT;
        return -1;
    }
    // A write attempt fails with EPERM even when the answer would be unsupported, since this check
    // comes first.
    if (newp || newlen) {
        errno = EPERM;
        return -1;
    }
    ProcNative answer = standin::system::CurrentAnswer();
    if (answer == ProcNative::kUnsupported) {
        errno = ENOENT;
        return -1;
    }
    if (answer == ProcNative::kFailing) {
        errno = EPERM;
        return -1;
    }
    // The length is required even when oldp is null: a size-only query must pass at least
    // sizeof(int) and gets sizeof(int) back.
    if (!oldlenp || *oldlenp < sizeof(int)) {
        errno = ENOMEM;
        return -1;
    }
    if (oldp) {
        // Only native and translated reach this point: 1 and 0.
        int value = answer == ProcNative::kNative ? 1 : 0;
        std::memcpy(oldp, &value, sizeof value);
    }
    *oldlenp = sizeof(int);
    return 0;
}

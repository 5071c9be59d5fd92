#pragma once
// System queries: sysctl by name and the user session's dictionary.

#include "standin/core.h"

#include <cstddef>

extern "C" int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, void* newp, std::size_t newlen);

namespace standin::system {

// What "sysctl.proc_native" answers. This machine has no such query (ENOENT, a native process);
// tests and scripts force the other answers, in process or with TRELVO_STANDIN_PROC_NATIVE set to
// "unsupported", "native", "translated" or "failing" before the first query.
enum class ProcNative {
    kUnsupported, // fails with ENOENT
    kNative,      // answers 1
    kTranslated,  // answers 0
    kFailing,     // fails with EPERM
};
void SetProcNative(ProcNative answer);

}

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

#include "standin/cf.h"

// The current user session's dictionary (owned by the caller), or null when there is none.
CFDictionaryRef CGSessionCopyCurrentDictionary();
// Key of the session dictionary: a CFBoolean, whether the session is the one on the console.
extern const CFStringRef kCGSSessionOnConsoleKey;

namespace standin::system {

// What the session dictionary says. On the console by default; tests and scripts choose another
// state in process, or with TRELVO_STANDIN_SESSION set to "on-console", "off-console", "none" (no
// dictionary) or "no-key" (a dictionary without the on-console key) before the first query.
enum class SessionState {
    kOnConsole,
    kOffConsole,
    kNoDictionary,
    kKeyMissing,
};
void SetSessionState(SessionState state);

}

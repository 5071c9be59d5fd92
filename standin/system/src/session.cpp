/*
 * Answers the session-dictionary query from a state set in process or read once from the
 * environment. The state lives in an atomic that starts at -1, meaning not yet chosen; the first
 * CurrentState call fills it from TRELVO_STANDIN_SESSION, and SetSessionState overwrites it at any
 * time. CGSessionCopyCurrentDictionary then returns null or one of three dictionaries built on
 * first use.
 */
#include "standin/system.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

const CFStringRef kCGSSessionOnConsoleKey = CFSTR("kCGSSessionOnConsoleKey");

namespace standin::system {

namespace {

std::atomic<int> g_state { -1 };

SessionState FromEnvironment()
{
    const char* text = std::getenv("TRELVO_STANDIN_SESSION");
    // An unset variable reads as empty; any value not listed, "on-console" included, gives the
    // on-console state.
    std::string_view value = text ? text : "";
    if (value == "off-console")
        return SessionState::kOffConsole;
    if (value == "none")
        return SessionState::kNoDictionary;
    if (value == "no-key")
        return SessionState::kKeyMissing;
    return SessionState::kOnConsole;
}

SessionState CurrentState()
{
    int state = g_state.load();
    // Only the first query reads the environment; later changes to the variable are seen only
    // through SetSessionState.
    if (state < 0) {
        state = int(FromEnvironment());
        g_state.store(state);
    }
    return SessionState(state);
}

}

void SetSessionState(SessionState state) { g_state.store(int(state)); }

}

namespace {

CFDictionaryRef MakeSessionDictionary(standin::system::SessionState state)
{
    using standin::system::SessionState;
    CFMutableDictionaryRef session
        = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Every dictionary has the user-name entry; only the key-missing one lacks the on-console
    // entry.
    CFDictionarySetValue(session, CFSTR("kCGSSessionUserNameKey"), CFSTR("user"));
    if (state != SessionState::kKeyMissing)
        CFDictionarySetValue(session, kCGSSessionOnConsoleKey,
                             state == SessionState::kOnConsole ? kCFBooleanTrue : kCFBooleanFalse);
    return session;
}

}

// The device client asks for every device message, so each state's dictionary is made once and
// handed out retained; callers get an immutable dictionary, as they would a fresh copy.
CFDictionaryRef CGSessionCopyCurrentDictionary()
{
    using standin::system::SessionState;
    SessionState state = standin::system::CurrentState();
    if (state == SessionState::kNoDictionary)
        return nullptr;
    static const CFDictionaryRef on_console = MakeSessionDictionary(SessionState::kOnConsole);
    static const CFDictionaryRef off_console = MakeSessionDictionary(SessionState::kOffConsole);
    static const CFDictionaryRef key_missing = MakeSessionDictionary(SessionState::kKeyMissing);
    CFDictionaryRef session = state == SessionState::kOnConsole ? on_console
        : state == SessionState::kOffConsole                     ? off_console
                                                                 : key_missing;
    // The retain matches the caller's release under the copy convention, keeping the static
    // reference alive.
    CFRetain(session);
    return session;
}

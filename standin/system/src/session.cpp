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
    if (state < 0) {
        state = int(FromEnvironment());
        g_state.store(state);
    }
    return SessionState(state);
}

}

void SetSessionState(SessionState state) { g_state.store(int(state)); }

}

CFDictionaryRef CGSessionCopyCurrentDictionary()
{
    using standin::system::SessionState;
    SessionState state = standin::system::CurrentState();
    if (state == SessionState::kNoDictionary)
        return nullptr;
    CFMutableDictionaryRef session
        = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(session, CFSTR("kCGSSessionUserNameKey"), CFSTR("user"));
    if (state != SessionState::kKeyMissing)
        CFDictionarySetValue(session, kCGSSessionOnConsoleKey,
                             state == SessionState::kOnConsole ? kCFBooleanTrue : kCFBooleanFalse);
    return session;
}

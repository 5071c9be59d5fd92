/*
 * Checks the configurable system queries. SetProcNative decides how sysctlbyname answers
 * "sysctl.proc_native", and SetSessionState decides what CGSessionCopyCurrentDictionary returns.
 * Each test sets a state for each case and ends by restoring kUnsupported and kOnConsole
 * respectively, so later tests start from those.
 */
#include "standin/system.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using standin::system::ProcNative;

TEST(ProcNativeQuery, AnswersAsConfigured)
{
    struct Case {
        ProcNative answer;
        int result, error, value;
    };
    // On failure the value stays at the -7 it was primed with, so nothing was written; kNative
    // answers 1 and kTranslated answers 0.
    const Case cases[] = {
        { ProcNative::kUnsupported, -1, ENOENT, -7 },
        { ProcNative::kNative, 0, 0, 1 },
        { ProcNative::kTranslated, 0, 0, 0 },
        { ProcNative::kFailing, -1, EPERM, -7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        standin::system::SetProcNative(c.answer);
        int value = -7;
        std::size_t length = sizeof value;
        // errno is cleared first, so a stale value cannot satisfy the check.
        errno = 0;
        int result = sysctlbyname("sysctl.proc_native", &value, &length, nullptr, 0);
        int error = errno;
        EXPECT_EQ(result, c.result);
        if (c.result != 0) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(value, c.value);
    }
    int value = 0;
    std::size_t length = sizeof value;
    int result = sysctlbyname("kern.osrelease", &value, &length, nullptr, 0);
    int error = errno;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ENOENT);
    standin::system::SetProcNative(ProcNative::kNative);
    // A 2-byte buffer is smaller than the int answer, which gives ENOMEM.
    std::size_t short_length = 2;
    result = sysctlbyname("sysctl.proc_native", &value, &short_length, nullptr, 0);
    error = errno;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, ENOMEM);
    standin::system::SetProcNative(ProcNative::kUnsupported);
}

TEST(SessionDictionary, OnConsoleKeyFollowsTheConfiguredState)
{
    using standin::system::SessionState;
    struct Case {
        SessionState state;
        bool dictionary;
        CFBooleanRef on_console;
    };
    // kKeyMissing yields a dictionary without the on-console key, so the lookup returns null;
    // kNoDictionary yields no dictionary at all.
    for (const Case& c : { Case { SessionState::kOnConsole, true, kCFBooleanTrue },
                           Case { SessionState::kOffConsole, true, kCFBooleanFalse },
                           Case { SessionState::kKeyMissing, true, nullptr },
                           Case { SessionState::kNoDictionary, false, nullptr } }) {
        SCOPED_TRACE(int(c.state));
        standin::system::SetSessionState(c.state);
        CFDictionaryRef session = CGSessionCopyCurrentDictionary();
        ASSERT_EQ(session != nullptr, c.dictionary);
        if (!session)
            continue;
        EXPECT_EQ(CFDictionaryGetValue(session, kCGSSessionOnConsoleKey), c.on_console);
        // The dictionary comes from a Copy call, so each one is released here.
        CFRelease(session);
    }
    standin::system::SetSessionState(SessionState::kOnConsole);
}

}

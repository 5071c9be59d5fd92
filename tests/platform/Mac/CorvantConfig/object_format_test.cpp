/*
 * IsObjectFormat accepts a format only when each of its conversions is a plain %@ and there are no
 * more of them than the given count; %% counts as a literal. %s, %n, %d, positional %1$@, a
 * trailing lone %, too many %@ and a null string are all rejected.
 */
#include "ObjectFormat.h"

#include <gtest/gtest.h>

TEST(PrefPane, OnlyObjectFormatsOfAtMostTheGivenObjectsAreUsed)
{
    struct Case {
        const char* format;
        int objects;
        bool usable;
    };
    // For example, "%@%@%@" with 2 fails because 3 objects exceed 2, while "plain words" with 0
    // passes.
    for (const Case& c : { Case { "%@", 1, true }, Case { "plain words", 0, true }, Case { "100%% %@", 1, true },
             Case { "%@ is %@", 2, true }, Case { "%@ %@", 1, false }, Case { "%s", 1, false }, Case { "%n", 2, false },
             Case { "%d%@", 2, false }, Case { "ends in %", 1, false }, Case { "%1$@", 1, false },
             Case { "%@%@%@", 2, false } }) {
        CFStringRef format = CFStringCreateWithCString(nullptr, c.format, kCFStringEncodingUTF8);
        EXPECT_EQ(IsObjectFormat(format, c.objects), c.usable) << c.format;
        CFRelease(format);
    }
    EXPECT_FALSE(IsObjectFormat(nullptr, 1));
}

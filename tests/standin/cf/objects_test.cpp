/*
 * Tests the shared object behaviour: atomic retain counts under concurrent use, distinct type IDs,
 * equality by value across number types, number conversion that reports loss, and data that keeps
 * its bytes.
 */
#include <standin/cf.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CFObjects, RetainCountsAreAtomicAndFreeAtZero)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, "counted", kCFStringEncodingUTF8);
    ASSERT_EQ(CFGetRetainCount(s), 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([s] {
            // Each pass leaves one more retain, so four threads add 4 × 10000 references in all.
            for (int i = 0; i < 10000; ++i) {
                CFRetain(s);
                CFRelease(s);
                CFRetain(s);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(CFGetRetainCount(s), 1 + 4 * 10000);
    for (int i = 0; i < 4 * 10000; ++i)
        CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);
}

TEST(CFObjects, TypeIDsAreDistinctAndEqualityIsByValue)
{
    std::vector<CFTypeID> ids = {CFStringGetTypeID(), CFArrayGetTypeID(), CFDictionaryGetTypeID(), CFNumberGetTypeID(),
        CFBooleanGetTypeID(), CFDataGetTypeID(), CFSetGetTypeID(), CFRunLoopGetTypeID(), CFRunLoopSourceGetTypeID()};
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);

    SInt16 small = 7;
    SInt32 wide = 7;
    double real = 7.0;
    CFNumberRef a = CFNumberCreate(nullptr, kCFNumberSInt16Type, &small);
    CFNumberRef b = CFNumberCreate(nullptr, kCFNumberSInt32Type, &wide);
    CFNumberRef c = CFNumberCreate(nullptr, kCFNumberDoubleType, &real);
    // Numbers compare by value across storage types; equal values must also hash alike to work as
    // keys.
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_TRUE(CFEqual(a, c));
    EXPECT_EQ(CFHash(a), CFHash(c));
    CFStringRef seven = CFSTR("7");
    EXPECT_FALSE(CFEqual(a, seven));
    EXPECT_TRUE(CFEqual(CFSTR("x"), CFStringCreateCopy(nullptr, CFSTR("x"))));
    for (CFTypeRef r : {CFTypeRef(a), CFTypeRef(b), CFTypeRef(c)})
        CFRelease(r);
}

TEST(CFObjects, NumbersConvertAndReportLoss)
{
    SInt16 stored = -3;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt16Type, &stored);
    int read = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberIntType, &read));
    EXPECT_EQ(read, -3);
    CFRelease(n);

    SInt64 big = 70000;
    n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    SInt16 narrow = 0;
    // 70000 does not fit in SInt16, so the conversion reports false.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt16Type, &narrow));
    CFRelease(n);

    double fraction = 2.5;
    n = CFNumberCreate(nullptr, kCFNumberDoubleType, &fraction);
    // Converting 2.5 to SInt32 reports false, yet it still writes the truncated value 2.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &read));
    EXPECT_EQ(read, 2);
    EXPECT_TRUE(CFNumberIsFloatType(n));
    CFRelease(n);

    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
}

TEST(CFObjects, DataKeepsBytes)
{
    const UInt8 bytes[] = {0, 1, 0xFF};
    CFDataRef d = CFDataCreate(nullptr, bytes, 3);
    CFMutableDataRef m = CFDataCreateMutableCopy(nullptr, 0, d);
    EXPECT_TRUE(CFEqual(d, m));
    // Appending one byte makes the copy four bytes long, and it no longer equals the original.
    CFDataAppendBytes(m, bytes, 1);
    EXPECT_EQ(CFDataGetLength(m), 4);
    EXPECT_FALSE(CFEqual(d, m));
    CFRelease(d);
    CFRelease(m);
}

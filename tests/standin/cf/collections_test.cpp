#include <standin/cf.h>

#include <gtest/gtest.h>

#include <string>

TEST(CFCollections, ArraysRetainTheirValues)
{
    CFStringRef item = CFStringCreateWithCString(nullptr, "item", kCFStringEncodingUTF8);
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, item);
    CFArrayInsertValueAtIndex(array, 0, CFSTR("first"));
    EXPECT_EQ(CFGetRetainCount(item), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), item);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 2), CFSTR("item")), 1);
    CFArrayRemoveValueAtIndex(array, 1);
    EXPECT_EQ(CFGetRetainCount(item), 1);
    CFArrayAppendValue(array, item);
    CFRelease(array);
    EXPECT_EQ(CFGetRetainCount(item), 1);
    CFRelease(item);
}

TEST(CFCollections, DictionaryCopiesStringKeysAndRetainsValues)
{
    CFMutableStringRef key = CFStringCreateMutableCopy(nullptr, 0, CFSTR("Port 5539"));
    CFStringRef value = CFStringCreateWithCString(nullptr, "v", kCFStringEncodingUTF8);
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, key, value);
    // The key was copied: changing the caller's string does not move the entry.
    CFStringAppend(key, CFSTR("x"));
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("Port 5539")), value);
    EXPECT_FALSE(CFDictionaryContainsKey(d, key));
    EXPECT_EQ(CFGetRetainCount(value), 2);
    CFDictionarySetValue(d, CFSTR("Port 5539"), CFSTR("w"));
    EXPECT_EQ(CFGetRetainCount(value), 1);
    EXPECT_EQ(CFDictionaryGetCount(d), 1);

    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, d);
    EXPECT_TRUE(CFEqual(copy, d));
    CFDictionaryRemoveValue(copy, CFSTR("Port 5539"));
    EXPECT_FALSE(CFEqual(copy, d));
    for (CFTypeRef r : {CFTypeRef(key), CFTypeRef(value), CFTypeRef(d), CFTypeRef(copy)})
        CFRelease(r);
}

TEST(CFCollections, DictionaryWithNullValueCallbacksKeepsPlainPointers)
{
    int target = 0;
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, nullptr);
    CFDictionarySetValue(d, CFSTR("k"), &target);
    const void* out = nullptr;
    ASSERT_TRUE(CFDictionaryGetValueIfPresent(d, CFSTR("k"), &out));
    EXPECT_EQ(out, &target);
    CFRelease(d);
}

namespace {

Boolean EqualIgnoringCase(const void* a, const void* b)
{
    return CFStringCompare(static_cast<CFStringRef>(a), static_cast<CFStringRef>(b), kCFCompareCaseInsensitive) == 0;
}

CFHashCode HashIgnoringCase(const void* value)
{
    CFMutableStringRef lower = CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(value));
    CFStringLowercase(lower, nullptr);
    CFHashCode hash = CFHash(lower);
    CFRelease(lower);
    return hash;
}

}

TEST(CFCollections, SetsUseTheCallersCallbacks)
{
    CFSetCallBacks callbacks = kCFTypeSetCallBacks;
    callbacks.equal = EqualIgnoringCase;
    callbacks.hash = HashIgnoringCase;
    CFMutableSetRef set = CFSetCreateMutable(nullptr, 0, &callbacks);
    CFSetAddValue(set, CFSTR("Untitled"));
    CFSetAddValue(set, CFSTR("UNTITLED"));
    EXPECT_EQ(CFSetGetCount(set), 1);
    EXPECT_TRUE(CFSetContainsValue(set, CFSTR("untitled")));
    CFSetRemoveValue(set, CFSTR("untitled"));
    EXPECT_EQ(CFSetGetCount(set), 0);
    CFRelease(set);
}

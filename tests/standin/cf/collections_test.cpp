/*
 * Tests the array, dictionary and set collections: how retain counts change as they take and drop
 * values, how keys are matched by value, and how callbacks the caller supplies are used. The last
 * test loads thousands of entries, removes some, takes copies and checks every lookup. A
 * dictionary that uses the copy-string key callbacks keeps its own copy of a mutable key. With
 * null value callbacks, values are stored as plain pointers.
 */
#include <standin/cf.h>

#include <gtest/gtest.h>

#include <string>

TEST(CFCollections, ArraysRetainTheirValues)
{
    CFStringRef item = CFStringCreateWithCString(nullptr, "item", kCFStringEncodingUTF8);
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, item);
    CFArrayInsertValueAtIndex(array, 0, CFSTR("first"));
    // One reference comes from creation and one from the array's retain.
    EXPECT_EQ(CFGetRetainCount(item), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), item);
    // An index past the end yields nullptr instead of a value.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
    // Lookup is by value, so a separate literal "item" is found at index 1.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 2), CFSTR("item")), 1);
    CFArrayRemoveValueAtIndex(array, 1);
    EXPECT_EQ(CFGetRetainCount(item), 1);
    CFArrayAppendValue(array, item);
    CFRelease(array);
    // Releasing the array releases the values it holds, so the second append is undone and the
    // count falls back to one.
    EXPECT_EQ(CFGetRetainCount(item), 1);
    CFRelease(item);
}

TEST(CFCollections, DictionaryCopiesStringKeysAndRetainsValues)
{
    // A mutable key shows whether the dictionary stores the caller's string or a copy of it.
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
    // Replacing the value under the same key releases the old one, so its count returns to one.
    CFDictionarySetValue(d, CFSTR("Port 5539"), CFSTR("w"));
    EXPECT_EQ(CFGetRetainCount(value), 1);
    EXPECT_EQ(CFDictionaryGetCount(d), 1);

    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, d);
    EXPECT_TRUE(CFEqual(copy, d));
    // The copy has its own storage; removing from it leaves d unchanged, so the two are no longer
    // equal.
    CFDictionaryRemoveValue(copy, CFSTR("Port 5539"));
    EXPECT_FALSE(CFEqual(copy, d));
    for (CFTypeRef r : {CFTypeRef(key), CFTypeRef(value), CFTypeRef(d), CFTypeRef(copy)})
        CFRelease(r);
}

TEST(CFCollections, DictionaryWithNullValueCallbacksKeepsPlainPointers)
{
    int target = 0;
    // With null value callbacks, the dictionary neither retains nor releases values, so a pointer
    // to a local int can be stored.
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
    // Hashing the lowercased text gives "Untitled" and "UNTITLED" the same hash, which keys that
    // compare equal must share.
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
    // The second add matches the first under the case-insensitive test, so the set still holds one
    // value.
    CFSetAddValue(set, CFSTR("UNTITLED"));
    EXPECT_EQ(CFSetGetCount(set), 1);
    EXPECT_TRUE(CFSetContainsValue(set, CFSTR("untitled")));
    // Removal uses the same callbacks, so a differently cased string removes the entry.
    CFSetRemoveValue(set, CFSTR("untitled"));
    EXPECT_EQ(CFSetGetCount(set), 0);
    CFRelease(set);
}

namespace {

CFStringRef Numbered(const char* prefix, int n)
{
    return CFStringCreateWithCString(nullptr, (prefix + std::to_string(n)).c_str(), kCFStringEncodingUTF8);
}

}

// Many elements, removals from the middle, copies and keys of other types that hash alike.
TEST(CFCollections, LargeDictionariesAndSetsFindEveryElementAfterRemovalsAndCopies)
{
    constexpr int kCount = 5000;
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
        &kCFTypeDictionaryValueCallBacks);
    CFMutableSetRef s = CFSetCreateMutable(nullptr, 0, &kCFTypeSetCallBacks);
    for (int i = 0; i < kCount; ++i) {
        // Each i adds a string key and a number key, giving 2 × 5000 = 10000 dictionary entries;
        // adding the same key to the set twice leaves 5000.
        CFStringRef key = Numbered("key ", i);
        CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &i);
        CFDictionarySetValue(d, key, number);
        CFDictionarySetValue(d, number, key);
        CFSetAddValue(s, key);
        CFSetAddValue(s, key);
        // The collections retain what they hold, so the local references are released at once.
        CFRelease(key);
        CFRelease(number);
    }
    EXPECT_EQ(CFDictionaryGetCount(d), 2 * kCount);
    EXPECT_EQ(CFSetGetCount(s), kCount);
    // Removes the string keys for i = 0, 3, …, 4998, which is 1667 of them; the number keys stay.
    for (int i = 0; i < kCount; i += 3) {
        CFStringRef key = Numbered("key ", i);
        CFDictionaryRemoveValue(d, key);
        CFSetRemoveValue(s, key);
        CFRelease(key);
    }
    CFDictionaryRef frozen = CFDictionaryCreateCopy(nullptr, d);
    CFSetRef frozen_set = CFSetCreateCopy(nullptr, s);
    for (int i = 0; i < kCount; ++i) {
        CFStringRef key = Numbered("key ", i);
        double real = i;
        // A double equal to i is found under the int number key, since numbers compare by value
        // across types.
        CFNumberRef same_number = CFNumberCreate(nullptr, kCFNumberDoubleType, &real);
        // Only indices that are not multiples of 3 keep their string key.
        const bool kept = i % 3 != 0;
        for (CFDictionaryRef dict : {CFDictionaryRef(d), frozen}) {
            auto* value = static_cast<CFNumberRef>(CFDictionaryGetValue(dict, key));
            ASSERT_EQ(value != nullptr, kept) << i;
            int back = -1;
            if (value)
                CFNumberGetValue(value, kCFNumberIntType, &back);
            if (kept) {
                EXPECT_EQ(back, i);
            }
            // The number keys were never removed, so this lookup succeeds for every i in both
            // dictionaries.
            EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, same_number), key)) << i;
        }
        EXPECT_EQ(CFSetContainsValue(s, key), kept);
        EXPECT_EQ(CFSetContainsValue(frozen_set, key), kept);
        CFRelease(key);
        CFRelease(same_number);
    }
    EXPECT_TRUE(CFEqual(frozen, d));
    EXPECT_TRUE(CFEqual(frozen_set, s));
    // The emptied dictionary can still take new entries, and a key that was stored before is no
    // longer found.
    CFDictionaryRemoveAllValues(d);
    CFStringRef again = Numbered("key ", 1);
    EXPECT_FALSE(CFDictionaryContainsKey(d, again));
    CFDictionarySetValue(d, again, again);
    EXPECT_EQ(CFDictionaryGetValue(d, again), again);
    for (CFTypeRef o : {CFTypeRef(d), CFTypeRef(s), CFTypeRef(frozen), CFTypeRef(frozen_set), CFTypeRef(again)})
        CFRelease(o);
}

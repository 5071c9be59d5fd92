/*
 * Declares the C interface for arrays, dictionaries and sets. Each container takes a callbacks
 * table when created, and the dictionary and set callback types reuse the array function-pointer
 * types, so one retain, release or equality function can serve all three. Each immutable reference
 * is a const pointer to the same opaque struct that its mutable reference points to without const,
 * so a mutable container passes to any read function without a cast. Copies take a source
 * container but no callbacks table of their own.
 */
#pragma once
// Core Foundation arrays, dictionaries and sets. Values are kept as the callbacks say: retained
// CF objects, copied string keys, or plain pointers when the callbacks are null.

#include <standin/cf/base.h>
#include <standin/cf/string.h>

using CFArrayRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFArrayReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);
using CFArrayCopyDescriptionCallBack = CFStringRef (*)(const void* value);
using CFArrayEqualCallBack = Boolean (*)(const void* a, const void* b);
using CFHashCallBack = CFHashCode (*)(const void* value);

// Unlike the dictionary key table and the set table, this table has no hash member.
struct CFArrayCallBacks {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

using CFMutableArrayRef = OpaqueCFArray*;
using CFArrayApplierFunction = void (*)(const void* value, void* context);

CFTypeID CFArrayGetTypeID();
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count, const CFArrayCallBacks* callBacks);
CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef array);
// The result is a non-const pointer to the OpaqueCFArray that CFArrayRef points to, so it also
// passes to every read function here.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFArrayRef array);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null for an index out of range.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
// `values` must have room for range.length pointers.
void CFArrayGetValues(CFArrayRef array, CFRange range, const void** values);
Boolean CFArrayContainsValue(CFArrayRef array, CFRange range, const void* value);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value);
CFIndex CFArrayGetCountOfValue(CFArrayRef array, CFRange range, const void* value);
// `context` is handed to every call of `applier`.
void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier, void* context);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
void CFArrayInsertValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value);
void CFArraySetValueAtIndex(CFMutableArrayRef array, CFIndex index, const void* value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index);
void CFArrayRemoveAllValues(CFMutableArrayRef array);
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef array, CFIndex a, CFIndex b);
void CFArrayAppendArray(CFMutableArrayRef array, CFArrayRef other, CFRange range);
// `context` is passed on to `comparator`.
void CFArraySortValues(CFMutableArrayRef array, CFRange range, CFComparatorFunction comparator, void* context);

// Dictionaries.
using CFDictionaryRetainCallBack = CFArrayRetainCallBack;
using CFDictionaryReleaseCallBack = CFArrayReleaseCallBack;
using CFDictionaryCopyDescriptionCallBack = CFArrayCopyDescriptionCallBack;
using CFDictionaryEqualCallBack = CFArrayEqualCallBack;
using CFDictionaryHashCallBack = CFHashCallBack;

// Only the key table carries a hash function; the value table has none.
struct CFDictionaryKeyCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
};
struct CFDictionaryValueCallBacks {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
};
// Array and set callback tables of the same kinds are declared alongside, so a caller picks
// matching key and value tables when creating a dictionary.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

using CFMutableDictionaryRef = OpaqueCFDictionary*;
using CFDictionaryApplierFunction = void (*)(const void* key, const void* value, void* context);

CFTypeID CFDictionaryGetTypeID();
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex count,
    const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks);
CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef dictionary);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
    const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
    CFDictionaryRef dictionary);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// With null callbacks a stored value may itself be null, which this result cannot tell apart from
// a missing key.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
// Unlike CFDictionaryGetValue, the returned Boolean tells an absent key apart from a stored null
// value.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key, const void** value);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);
Boolean CFDictionaryContainsValue(CFDictionaryRef dictionary, const void* value);
// Keys and values in the same order; either array may be null.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);
void CFDictionaryApplyFunction(CFDictionaryRef dictionary, CFDictionaryApplierFunction applier, void* context);
// In Core Foundation, Set adds or replaces, Add changes nothing when the key is present, and
// Replace changes nothing when it is absent.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryAddValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryReplaceValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary);

// Sets.
struct CFSetCallBacks {
    // Same function-pointer types as CFArrayCallBacks, plus a hash.
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
    CFHashCallBack hash;
};
extern const CFSetCallBacks kCFTypeSetCallBacks;
extern const CFSetCallBacks kCFCopyStringSetCallBacks;

// The array and dictionary opaque types are declared in string.h, so string functions can return
// them; the set type is declared only here.
struct OpaqueCFSet;
using CFSetRef = const OpaqueCFSet*;
using CFMutableSetRef = OpaqueCFSet*;
using CFSetApplierFunction = void (*)(const void* value, void* context);

CFTypeID CFSetGetTypeID();
CFSetRef CFSetCreate(CFAllocatorRef allocator, const void** values, CFIndex count, const CFSetCallBacks* callBacks);
CFSetRef CFSetCreateCopy(CFAllocatorRef allocator, CFSetRef set);
CFMutableSetRef CFSetCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFSetCallBacks* callBacks);
CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFSetRef set);
CFIndex CFSetGetCount(CFSetRef set);
Boolean CFSetContainsValue(CFSetRef set, const void* value);
// Returns the stored member that matches `value`, which may be a different object from the
// argument.
const void* CFSetGetValue(CFSetRef set, const void* value);
// As with dictionaries, the Boolean separates absence from a stored null.
Boolean CFSetGetValueIfPresent(CFSetRef set, const void* candidate, const void** value);
// `values` must have room for CFSetGetCount entries.
void CFSetGetValues(CFSetRef set, const void** values);
void CFSetApplyFunction(CFSetRef set, CFSetApplierFunction applier, void* context);
// Adds when absent (a present value stays).
void CFSetAddValue(CFMutableSetRef set, const void* value);
// Adds or replaces.
void CFSetSetValue(CFMutableSetRef set, const void* value);
// Removing a value that is not in the set leaves the set as it was.
void CFSetRemoveValue(CFMutableSetRef set, const void* value);
void CFSetRemoveAllValues(CFMutableSetRef set);

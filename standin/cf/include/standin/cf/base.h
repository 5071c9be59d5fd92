#pragma once
// Core Foundation objects: retain counts, type IDs, equality and hashing, booleans, numbers, data.

#include <standin/core.h>

#include <cstdarg>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFHashCode = unsigned long;
using CFOptionFlags = unsigned long;
using CFTypeRef = const void*;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline constexpr CFIndex kCFNotFound = -1;
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum CFComparisonResult : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};
using CFComparatorFunction = CFComparisonResult (*)(const void* a, const void* b, void* context);

struct OpaqueCFAllocator;
using CFAllocatorRef = const OpaqueCFAllocator*;
// All allocators allocate with operator new; they exist so calls read as they do on the platform.
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
// For the "no copy" creators: the caller keeps ownership of the bytes.
extern const CFAllocatorRef kCFAllocatorNull;

struct OpaqueCFString;
using CFStringRef = const OpaqueCFString*;
using CFMutableStringRef = OpaqueCFString*;

// Retain and release are atomic; an object is freed when its count reaches 0. Null is ignored.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeRef CFMakeCollectable(CFTypeRef object);

CFTypeID CFGetTypeID(CFTypeRef object);
CFStringRef CFCopyTypeIDDescription(CFTypeID type);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef object);
CFStringRef CFCopyDescription(CFTypeRef object);
CFAllocatorRef CFGetAllocator(CFTypeRef object);
// Writes the object's description and a line feed to standard error.
void CFShow(CFTypeRef object);

// Booleans.
struct OpaqueCFBoolean;
using CFBooleanRef = const OpaqueCFBoolean*;
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
CFTypeID CFBooleanGetTypeID();
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// Null.
struct OpaqueCFNull;
using CFNullRef = const OpaqueCFNull*;
extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID();

// Numbers.
struct OpaqueCFNumber;
using CFNumberRef = const OpaqueCFNumber*;
enum CFNumberType : CFIndex {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberMaxType = 14,
};
CFTypeID CFNumberGetTypeID();
// Null for an unknown type or a null value pointer.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
CFNumberType CFNumberGetType(CFNumberRef number);
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the value converted to `type`; false when the conversion lost range or precision.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);
CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void* context);

// Data.
struct OpaqueCFData;
using CFDataRef = const OpaqueCFData*;
using CFMutableDataRef = OpaqueCFData*;
CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFDataRef CFDataCreateCopy(CFAllocatorRef allocator, CFDataRef data);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDataRef data);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data);
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);
void CFDataSetLength(CFMutableDataRef data, CFIndex length);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);
void CFDataReplaceBytes(CFMutableDataRef data, CFRange range, const UInt8* newBytes, CFIndex newLength);

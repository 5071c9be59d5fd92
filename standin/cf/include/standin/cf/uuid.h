/*
 * Declares opaque handles for UUIDs and character sets and plain C functions to create, convert
 * and query them; CFUUIDBytes lets a UUID's sixteen raw bytes travel by value, as
 * CFUUIDGetUUIDBytes returns it.
 */
#pragma once
// UUIDs (random, version 4) and character sets.

#include <standin/cf/base.h>
#include <standin/cf/string.h>

struct OpaqueCFUUID;
using CFUUIDRef = const OpaqueCFUUID*;

// Sixteen named byte fields, byte0 first, rather than an array, so the whole value is copied when
// the struct is returned or assigned.
struct CFUUIDBytes {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9, byte10, byte11, byte12, byte13, byte14,
        byte15;
};

CFTypeID CFUUIDGetTypeID();
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
// Upper-case 8-4-4-4-12 text.
CFStringRef CFUUIDCreateString(CFAllocatorRef allocator, CFUUIDRef uuid);
// Null for text that is not a UUID.
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef allocator, CFStringRef text);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

struct OpaqueCFCharacterSet;
using CFCharacterSetRef = const OpaqueCFCharacterSet*;

// The values are not contiguous (10 follows 5), so they cannot be used as dense table indices.
enum CFCharacterSetPredefinedSet : CFIndex {
    kCFCharacterSetControl = 1,
    kCFCharacterSetWhitespace = 2,
    kCFCharacterSetWhitespaceAndNewline = 3,
    kCFCharacterSetDecimalDigit = 4,
    kCFCharacterSetLetter = 5,
    kCFCharacterSetAlphaNumeric = 10,
};

CFTypeID CFCharacterSetGetTypeID();
CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet set);
CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef allocator, CFStringRef string);
Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c);

/*
 * Gives each built-in type a fixed ID, counting up from 1 for the null type through kLocaleTypeID.
 * kFirstRegisteredTypeID is set at 64, so IDs from there on stay clear of these.
 */
#pragma once
// Type IDs of the types this library defines.

#include <standin/cf/base.h>

namespace standin::cf {

enum : CFTypeID {
    kNullTypeID = 1,
    kAllocatorTypeID,
    kBooleanTypeID,
    kNumberTypeID,
    kDataTypeID,
    kStringTypeID,
    kArrayTypeID,
    kDictionaryTypeID,
    kSetTypeID,
    kRunLoopTypeID,
    kRunLoopSourceTypeID,
    kURLTypeID,
    kBundleTypeID,
    kUUIDTypeID,
    kCharacterSetTypeID,
    kDateTypeID,
    kLocaleTypeID,
    kFirstRegisteredTypeID = 64,
};

}

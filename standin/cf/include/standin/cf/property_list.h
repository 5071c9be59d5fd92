#pragma once
// Property lists in the XML form (dict, array, string, data, date, integer, real, true, false), and dates.

#include <sys/types.h>
#include <standin/cf/base.h>
#include <standin/cf/string.h>

using CFPropertyListRef = CFTypeRef;
using CFAbsoluteTime = double; // seconds since 2001-01-01 00:00:00 UTC
using CFTimeInterval = double;

enum CFPropertyListMutabilityOptions : CFOptionFlags {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

enum CFPropertyListFormat : CFIndex {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

struct OpaqueCFDate;
using CFDateRef = const OpaqueCFDate*;

CFTypeID CFDateGetTypeID();
CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);

// Null on a parse error, with a message in *errorString (owned by the caller) when asked for.
// The reader never loads a DTD, an external entity or anything from the network.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
    CFOptionFlags mutabilityOption, CFStringRef* errorString);
// Null when the object (or something inside it) is not a property-list type.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
    CFOptionFlags mutabilityOption);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

namespace standin::cf {

// The XML form of a property list; null when it cannot be written, with the reason in `error`
// (a value of another type, a key that is not a string, a character XML cannot carry).
CFDataRef CreatePropertyListXML(CFPropertyListRef plist, std::string& error);
// Why a value cannot be written as a property list; empty when it can.
std::string PropertyListProblem(CFPropertyListRef plist);

// A property list read from a file (ours); null when missing, empty or unreadable. When the file
// exists but cannot be read, `error` (if given) says why; it stays untouched otherwise.
CFPropertyListRef ReadPropertyListFile(const std::string& path, CFOptionFlags mutability,
    std::string* error = nullptr);
// Writes a property list to a file atomically; false on any failure, with the reason in `error`.
// A list larger than ReadPropertyListFile reads is not written.
bool WritePropertyListFile(const std::string& path, CFPropertyListRef plist, std::string* error = nullptr,
    mode_t new_file_mode = 0666);

}

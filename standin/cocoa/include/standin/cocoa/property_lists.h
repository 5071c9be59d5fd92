#pragma once
// Foundation's file-backed property lists and the search-path function, as the registration
// form's login-items code calls them. Containers cross as CF objects; results are autoreleased.

#include <standin/cf.h>
#include <standin/cocoa/foundation.h>

enum NSSearchPathDirectory : UInt32 {
    NSApplicationDirectory = 1,
    NSLibraryDirectory = 5,
};

enum NSSearchPathDomainMask : UInt32 {
    NSUserDomainMask = 1,
    NSLocalDomainMask = 2,
    NSNetworkDomainMask = 4,
    NSSystemDomainMask = 8,
    NSAllDomainsMask = 0x0ffff,
};

// The folders of `directory` in the domains asked for, user first (autoreleased array of strings).
// The user domain is "~/..." or, with `expandTilde`, under $HOME; the local and system domains are
// the literal system paths ("/Library", "/System/Library"). The network domain has none.
CFArrayRef NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask,
    BOOL expandTilde);

enum NSPropertyListMutabilityOptions : UInt32 {
    NSPropertyListImmutable = 0,
    NSPropertyListMutableContainers = 1,
    NSPropertyListMutableContainersAndLeaves = 2,
};

enum NSPropertyListFormat : UInt32 {
    NSPropertyListXMLFormat_v1_0 = 100,
};

class NSPropertyListSerialization {
public:
    // The property list in `data` (XML form), or null with the reason in *errorString (autoreleased)
    // when asked for.
    static CFPropertyListRef propertyListFromData(CFDataRef data, NSPropertyListMutabilityOptions mutability,
        NSPropertyListFormat* format, CFStringRef* errorString);
    // The XML form; null with the reason when the object is no property list.
    static CFDataRef dataFromPropertyList(CFPropertyListRef plist, NSPropertyListFormat format, CFStringRef* errorString);
};

class NSDictionary {
public:
    // Null when the file is missing or unreadable or its root is not a dictionary. Immutable.
    static CFDictionaryRef dictionaryWithContentsOfFile(CFStringRef path);
    // Replaces the file by a complete new one (its mode kept); `atomically` is always honoured.
    static BOOL writeToFile(CFDictionaryRef dictionary, CFStringRef path, BOOL atomically);
};

class NSData {
public:
    // Null when the file cannot be read (or is over 16 MiB).
    static CFDataRef dataWithContentsOfFile(CFStringRef path);
    static BOOL writeToFile(CFDataRef data, CFStringRef path, BOOL atomically);
};

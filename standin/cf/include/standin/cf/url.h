#pragma once
// Core Foundation URLs: file URLs over POSIX paths (directories end in "/"), components, path edits,
// percent escapes and whole-file resource reads and writes.

#include <standin/cf/base.h>
#include <standin/cf/string.h>

struct OpaqueCFURL;
using CFURLRef = const OpaqueCFURL*;

enum CFURLPathStyle : CFIndex {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,
    kCFURLWindowsPathStyle = 2,
};

CFTypeID CFURLGetTypeID();
// Null for text that is not a URL.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef string, CFURLRef base);
CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length, CFStringEncoding encoding,
    CFURLRef base);
// A relative path is taken relative to the current directory.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
    Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex length,
    Boolean isDirectory);
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url);
CFURLRef CFURLGetBaseURL(CFURLRef url);
// The URL's own text (get rule).
CFStringRef CFURLGetString(CFURLRef url);
// The unescaped path, without a trailing "/" (except for the root).
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
CFStringRef CFURLCopyScheme(CFURLRef url);
CFStringRef CFURLCopyNetLocation(CFURLRef url);
CFStringRef CFURLCopyPath(CFURLRef url);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CFStringRef CFURLCopyPathExtension(CFURLRef url);
Boolean CFURLHasDirectoryPath(CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef component,
    Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url, CFStringRef extension);
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url);

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef string,
    CFStringRef charactersToLeaveUnescaped, CFStringRef legalURLCharactersToBeEscaped, CFStringEncoding encoding);
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef string,
    CFStringRef charactersToLeaveEscaped);
CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef allocator, CFStringRef string,
    CFStringRef charactersToLeaveEscaped, CFStringEncoding encoding);

// Whole-file read of a file URL; properties are not supported (pass null).
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef allocator, CFURLRef url, CFDataRef* data,
    CFDictionaryRef* properties, CFArrayRef desiredProperties, SInt32* errorCode);
// Whole-file write, atomic: a temporary file beside the target, flushed, then renamed over it.
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef data, CFDictionaryRef properties,
    SInt32* errorCode);

namespace standin::cf {

// The POSIX path of a file URL (ours); empty for other URLs and null.
std::string PosixPath(CFURLRef url);
CFURLRef CreateFileURL(const std::string& posix_path, bool is_directory);

}

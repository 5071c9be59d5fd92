/*
 * Provides Foundation-style calls for files, search paths and property lists on top of
 * CoreFoundation and the core file helpers. Each object returned goes through NSAutorelease, so
 * the innermost autorelease pool releases it rather than the caller. Failures return null or NO.
 * The serialization calls also fill an optional autoreleased error string.
 */
#include "standin/cocoa/property_lists.h"

#include "standin/cocoa.h"

#include <standin/core/read_file.h>
#include <standin/core/replace_file.h>

#include <cstdlib>
#include <iterator>
#include <sys/stat.h>

namespace {

// 16 << 20 bytes (16 MiB) is the largest file that dataWithContentsOfFile reads.
constexpr std::size_t kMaxFileSize = 16 << 20;

CFStringRef Autoreleased(const std::string& text)
{
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text)));
}

}

CFArrayRef NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domainMask,
    BOOL expandTilde)
{
    CFMutableArrayRef paths = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // Only the library and applications directories produce paths; any other directory gives an
    // empty array.
    const char* leaf = directory == NSLibraryDirectory ? "Library" : directory == NSApplicationDirectory ? "Applications" : nullptr;
    if (leaf) {
        if (domainMask & NSUserDomainMask) {
            // Without expansion the user path keeps its tilde, as in ~/Library. With HOME=/home/a
            // it becomes /home/a/Library, and with HOME unset it becomes /Library.
            std::string user = std::string("~/") + leaf;
            if (expandTilde) {
                const char* home = std::getenv("HOME");
                user = std::string(home ? home : "") + "/" + leaf;
            }
            CFArrayAppendValue(paths, Autoreleased(user));
        }
        if (domainMask & NSLocalDomainMask)
            CFArrayAppendValue(paths, Autoreleased(std::string("/") + leaf));
        if (domainMask & NSSystemDomainMask)
            CFArrayAppendValue(paths, Autoreleased(std::string("/System/") + leaf));
    }
    return static_cast<CFArrayRef>(NSAutorelease(paths));
}

CFPropertyListRef NSPropertyListSerialization::propertyListFromData(CFDataRef data,
    NSPropertyListMutabilityOptions mutability, NSPropertyListFormat* format, CFStringRef* errorString)
{
    if (errorString)
        *errorString = nullptr;
    CFStringRef error = nullptr;
    // Null data fails the same way as data that cannot be parsed.
    CFPropertyListRef plist = data ? CFPropertyListCreateFromXMLData(nullptr, data, mutability, &error) : nullptr;
    if (!plist) {
        // The parser's error string goes to the caller's pool, or is released if the caller passed
        // no errorString. When the parser gave no message, the caller gets "no data".
        if (errorString)
            *errorString = error ? static_cast<CFStringRef>(NSAutorelease(error)) : Autoreleased("no data");
        else if (error)
            CFRelease(error);
        return nullptr;
    }
    // The format is reported as XML because the XML parser is the one used.
    if (format)
        *format = NSPropertyListXMLFormat_v1_0;
    return NSAutorelease(plist);
}

// The requested format is unused: the data always comes from the XML writer.
CFDataRef NSPropertyListSerialization::dataFromPropertyList(CFPropertyListRef plist, NSPropertyListFormat,
    CFStringRef* errorString)
{
    if (errorString)
        *errorString = nullptr;
    std::string reason;
    CFDataRef data = plist ? standin::cf::CreatePropertyListXML(plist, reason) : nullptr;
    if (!data) {
        if (errorString)
            *errorString = Autoreleased(plist ? reason : "no property list");
        return nullptr;
    }
    return static_cast<CFDataRef>(NSAutorelease(data));
}

CFDictionaryRef NSDictionary::dictionaryWithContentsOfFile(CFStringRef path)
{
    if (!path)
        return nullptr;
    CFPropertyListRef plist = standin::cf::ReadPropertyListFile(standin::cf::ToUtf8(path), kCFPropertyListImmutable);
    if (!plist)
        return nullptr;
    // A file holding something other than a dictionary counts as a failure. The list is released
    // because nothing else owns it.
    if (CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(NSAutorelease(plist));
}

BOOL NSDictionary::writeToFile(CFDictionaryRef dictionary, CFStringRef path, BOOL)
{
    if (!dictionary || !path)
        return NO;
    // The BOOL argument is unused.
    return standin::cf::WritePropertyListFile(standin::cf::ToUtf8(path), dictionary) ? YES : NO;
}

CFDataRef NSData::dataWithContentsOfFile(CFStringRef path)
{
    if (!path)
        return nullptr;
    // A file larger than kMaxFileSize, or one that cannot be read, gives null.
    const standin::FileRead read = standin::ReadUserFile(standin::cf::ToUtf8(path), kMaxFileSize);
    if (!read.ok())
        return nullptr;
    return static_cast<CFDataRef>(NSAutorelease(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(read.bytes.data()), CFIndex(read.bytes.size()))));
}

BOOL NSData::writeToFile(CFDataRef data, CFStringRef path, BOOL)
{
    if (!data || !path)
        return NO;
    // The whole buffer is passed to ReplaceFileContent as one byte view; the BOOL argument is
    // unused.
    return standin::ReplaceFileContent(standin::cf::ToUtf8(path),
               std::string_view(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), std::size_t(CFDataGetLength(data))))
        ? YES
        : NO;
}

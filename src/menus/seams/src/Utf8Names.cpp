/*
 * Tests whether an object's file name, or its whole POSIX path, is valid UTF-8 by trying to build
 * a CoreFoundation string from the bytes; an invalid object counts as no.
 */
#include "menus/seams/Utf8Names.h"

#include <filesystem>
#include <string>

namespace orbimenu {

namespace {

bool IsUtf8(const std::string& bytes)
{
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
        CFIndex(bytes.size()), kCFStringEncodingUTF8, false);
    if (!text)
        return false;
    // The string serves only as a probe, so it is released at once.
    CFRelease(text);
    return true;
}

}

bool HasUtf8Name(const PPx::FSObject& object)
{
    return object.IsValid() && IsUtf8(std::filesystem::path(object.GetPOSIXPath()).filename().string());
}

bool HasUtf8Path(const PPx::FSObject& object)
{
    return object.IsValid() && IsUtf8(object.GetPOSIXPath());
}

}

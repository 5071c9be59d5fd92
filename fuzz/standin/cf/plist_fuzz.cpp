// Property lists come from files anyone may edit: reading must never crash, and whatever reads
// must write and read back to an equal value. The same bytes also go through the text decoders.

#include <standin/cf.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const UInt8* data, size_t size)
{
    CFDataRef bytes = CFDataCreate(nullptr, data, CFIndex(size));
    CFStringRef error = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, bytes, kCFPropertyListMutableContainers, &error);
    if (plist) {
        CFDataRef written = CFPropertyListCreateXMLData(nullptr, plist);
        if (!written)
            std::abort();
        CFPropertyListRef again = CFPropertyListCreateFromXMLData(nullptr, written, kCFPropertyListImmutable, nullptr);
        if (!again || !CFEqual(plist, again))
            std::abort();
        CFRelease(again);
        CFRelease(written);
        CFRelease(plist);
    }
    if (error)
        CFRelease(error);
    CFRelease(bytes);

    for (CFStringEncoding encoding : {kCFStringEncodingUTF8, kCFStringEncodingUTF16, kCFStringEncodingNonLossyASCII,
             kCFStringEncodingMacRoman}) {
        CFStringRef text = CFStringCreateWithBytes(nullptr, data, CFIndex(size), encoding, false);
        if (!text)
            continue;
        char buffer[64];
        CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
        CFRelease(text);
    }
    return 0;
}

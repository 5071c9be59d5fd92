/*
 * Reads the submission addresses from the user defaults, into which
 * VoRegisterRegistrationAddresses puts a property list's dictionary as registered defaults. It
 * also decides where personal data may go. VoIsPermittedRegistrationAddress parses an address with
 * CFURL, lowercases the scheme and takes the host out of the net location. ReadEndpointFile
 * applies that check before each synchronous fetch. VoRegistrationEndpoint tries two such fetches
 * in turn and falls back to the service base address.
 */
#include "VoRegistrationAddresses.h"

#include "VoRegistrationText.h"

#include <standin/cocoa/property_lists.h>
#include <standin/cocoa/url_loading.h>

#include <arpa/inet.h>
#include <memory>
#include <string>

const CFStringRef VoProductPageAddressKey = CFSTR("ProductPageAddress");
const CFStringRef VoRedirectFolderAddressKey = CFSTR("RedirectFolderAddress");
const CFStringRef VoServiceBaseAddressKey = CFSTR("ServiceBaseAddress");
const CFStringRef VoRegistrationMailboxKey = CFSTR("RegistrationMailbox");

namespace {

// Lowercases ASCII letters only; every other byte is left as it is.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool IsLoopbackHost(std::string host)
{
    host = Lower(host);
    // Brackets are removed, so "[::1]" matches "::1". Other spellings of the IPv6 loopback are not
    // matched.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1")
        return true;
    in_addr address {};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// The host of "user@host:port" ("[::1]" keeps its brackets).
std::string HostOf(std::string location)
{
    // The last "@" is used, so "a@b@host:80" gives "host".
    if (const auto at = location.rfind('@'); at != std::string::npos)
        location.erase(0, at + 1);
    if (!location.empty() && location.front() == '[') {
        const auto end = location.find(']');
        // A "[" without a closing "]" gives an empty host, and the address is then refused.
        return end == std::string::npos ? std::string() : location.substr(0, end + 1);
    }
    // "example.org:443" gives "example.org"; with no colon the whole text is the host.
    return location.substr(0, location.find(':'));
}

// The bytes of a permitted address with a 2xx answer; null otherwise.
CFDataRef ReadEndpointFile(CFStringRef address)
{
    if (!VoIsPermittedRegistrationAddress(address)) {
        NSLog(CFSTR("Refusing registration address %@"), address);
        return nullptr;
    }
    CFURLRef url = NSURL::URLWithString(address);
    if (!url)
        return nullptr;
    NSMutableURLRequest request(url);
    std::unique_ptr<NSHTTPURLResponse> response;
    std::unique_ptr<NSError> error;
    // Blocks the calling thread until the reply arrives or the request fails.
    CFDataRef data = NSURLConnection::sendSynchronousRequest(request, &response, &error);
    // An empty body counts as a failed read, just like a missing reply or a non-2xx status.
    if (!data || !response || response->statusCode() < 200 || response->statusCode() > 299
        || CFDataGetLength(data) == 0)
        return nullptr;
    return data;
}

}

BOOL VoRegisterRegistrationAddresses(CFStringRef resourcePath)
{
    // A null path or a file that is not a dictionary gives NO.
    CFDictionaryRef addresses = resourcePath ? NSDictionary::dictionaryWithContentsOfFile(resourcePath) : nullptr;
    if (!addresses)
        return NO;
    // Registered defaults rank below values the user has set, so a user's own setting of a key
    // takes precedence.
    NSUserDefaults::standardUserDefaults().registerDefaults(addresses);
    return YES;
}

CFStringRef VoRegistrationAddress(CFStringRef key)
{
    CFTypeRef value = NSUserDefaults::standardUserDefaults().objectForKey(key);
    // A missing value, or one that is not a string, reads as the empty string.
    if (value && CFGetTypeID(value) == CFStringGetTypeID())
        return static_cast<CFStringRef>(value);
    return CFSTR("");
}

BOOL VoIsPermittedRegistrationAddress(CFStringRef address)
{
    if (!address)
        return NO;
    CFURLRef url = CFURLCreateWithString(nullptr, address, nullptr);
    if (!url)
        return NO;
    CFStringRef scheme = CFURLCopyScheme(url);
    CFStringRef location = CFURLCopyNetLocation(url);
    const std::string schemeText = scheme ? Lower(standin::cf::ToUtf8(scheme)) : "";
    const std::string hostText = HostOf(location ? standin::cf::ToUtf8(location) : "");
    if (scheme)
        CFRelease(scheme);
    if (location)
        CFRelease(location);
    CFRelease(url);
    if (hostText.empty())
        return NO;
    return schemeText == "https" || (schemeText == "http" && IsLoopbackHost(hostText));
}

CFStringRef VoRegistrationEndpoint(CFStringRef redirectFolder, CFStringRef serviceBase, CFStringRef productCode)
{
    CFMutableStringRef code = CFStringCreateMutableCopy(nullptr, 0, productCode ? productCode : CFSTR(""));
    // The file name uses the lowercased code: "ABC" looks for "abc.mrpc".
    CFStringLowercase(code, nullptr);
    NSAutorelease(code);

    // The folder text is joined directly to the file name, so it must end with "/".
    CFDataRef data = ReadEndpointFile(NSString::stringWithFormat(CFSTR("%@%@.mrpc"), redirectFolder, code));
    if (!data) {
        NSLog(CFSTR("Error getting %@.mrpc"), code);
        data = ReadEndpointFile(NSString::stringWithFormat(CFSTR("%@default.mrpc"), redirectFolder));
    }
    if (!data) {
        NSLog(CFSTR("Error getting default.mrpc"));
        return NSString::stringWithFormat(CFSTR("%@/%@"), serviceBase, VoRegProtocolVersion);
    }
    std::string text = standin::cf::ToUtf8(static_cast<CFStringRef>(NSAutorelease(CFStringCreateWithBytes(nullptr,
        CFDataGetBytePtr(data), CFDataGetLength(data), kCFStringEncodingUTF8, false))));
    CFStringRef base = serviceBase;
    if (!text.empty())
        base = static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(text.substr(0, text.find('\n')))));
    return NSString::stringWithFormat(CFSTR("%@/%@"), base, VoRegProtocolVersion);
}

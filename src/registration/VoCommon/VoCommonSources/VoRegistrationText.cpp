/*
 * Builds the texts a submission sends from the merged fields. dictionaryToString produces the
 * "code:value" field text, which RegistrationRequestBody wraps as Base64 in an XML-RPC call and
 * RegistrationMailURL puts, escaped by escapeURL, into a mailto URL.
 */
#include "VoRegistrationText.h"

#include "VoBase64.h"

#include <string>

const CFStringRef VoRegProtocolVersion = CFSTR("1");

CFStringRef dictionaryToString(CFDictionaryRef answers, CFArrayRef order, CFStringRef delimiter)
{
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    const CFIndex count = order ? CFArrayGetCount(order) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        const void* code = CFArrayGetValueAtIndex(order, i);
        const void* value = answers ? CFDictionaryGetValue(answers, code) : nullptr;
        CFStringAppend(text, NSString::stringWithFormat(CFSTR("%@:%@%@"), code, value, delimiter));
    }
    // With a one-character delimiter this removes exactly the trailing delimiter: order [A, B]
    // with "\t" gives "A:x\tB:y". A longer delimiter keeps all but its last character at the end.
    if (const CFIndex length = CFStringGetLength(text); length > 0)
        CFStringDelete(text, CFRangeMake(length - 1, 1));
    return static_cast<CFStringRef>(NSAutorelease(text));
}

CFStringRef escapeURL(CFStringRef string)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Works on UTF-8 bytes: "é" becomes "%C3%A9" and a space becomes "%20".
    for (unsigned char c : standin::cf::ToUtf8(string ? string : CFSTR(""))) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(escaped)));
}

CFStringRef RegistrationRequestBody(CFStringRef productCode, CFStringRef fieldText)
{
    // The trailing "\t\n" is added before the text is encoded as Base64.
    CFStringRef fields = NSString::stringWithFormat(CFSTR("%@\t\n"), fieldText);
    return NSString::stringWithFormat(
        CFSTR("<?xml version=\"1.0\"?><methodCall><methodName>%@</methodName><params><param><value><base64>%@"
              "</base64></value></param><param><value><base64>%@</base64></value></param></params></methodCall>"),
        CFSTR("sendRegistration"), Base64String(productCode ? productCode : CFSTR("")), Base64String(fields));
}

CFStringRef RegistrationMailURL(CFStringRef mailbox, CFStringRef lastName, CFStringRef fieldText)
{
    CFStringRef subject = NSString::stringWithFormat(CFSTR("%@ %@ Registration"), lastName, CFSTR("Karvesta"));
    CFStringRef body = NSString::stringWithFormat(
        CFSTR("Please do not alter this file in any way\n\n>BeginFields\n%@\n>EndFields\n"), fieldText);
    // Only the subject and body are escaped; the mailbox is inserted exactly as it is.
    return NSString::stringWithFormat(CFSTR("mailto:%@?subject=%@&body=%@"), mailbox, escapeURL(subject), escapeURL(body));
}

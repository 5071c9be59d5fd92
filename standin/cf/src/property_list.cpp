/*
 * Converts between CF objects and XML property-list text. Parsing goes from bytes through libxml2
 * in ParseXml to a document, which FromDocument hands to Reader to build objects recursively with
 * the requested mutability, then frees. Writer walks objects back into tab-indented XML and also
 * serves as the property-list check, since PropertyListProblem runs it only for its error. Deep
 * copies are an XML round trip, so they accept exactly what Writer can write. File reading and
 * writing share one byte limit, so every file written here can be read back.
 */
#include "string_object.h"
#include "unsigned_numbers.h"

#include <standin/cf/collections.h>
#include <standin/cf/property_list.h>
#include <standin/cf/url.h>
#include <standin/core/read_file.h>
#include <standin/core/replace_file.h>
#include <standin/core/wall_clock.h>
#include <standin/core/xml_text.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using namespace standin::cf;

// Holds seconds since 2001-01-01 UTC. Equality compares the exact doubles; the hash keeps whole
// seconds, so 1.2 and 1.7 hash alike yet differ, while equal dates always hash alike.
struct OpaqueCFDate : Object {
    explicit OpaqueCFDate(double t) : Object(kDateTypeID), at(t) { }
    bool Equals(const Object& other) const override { return at == static_cast<const OpaqueCFDate&>(other).at; }
    CFHashCode Hash() const override { return CFHashCode(SInt64(at)); }
    double at;
};

namespace {

// Subtracted from Unix seconds: Unix time 978307260 is absolute time 60.
constexpr double kUnixToAbsolute = 978307200.0; // 2001-01-01 in Unix time

// The standard base64 alphabet; a character's position is its six-bit value.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every three bytes become four characters, and a short last group is padded with '=': the single
// byte 0x4D gives chunk 0x4D0000, whose six-bit groups 19 and 16 give "TQ==".
std::string Base64Encode(const UInt8* bytes, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        UInt32 chunk = UInt32(bytes[i]) << 16;
        if (i + 1 < size)
            chunk |= UInt32(bytes[i + 1]) << 8;
        if (i + 2 < size)
            chunk |= bytes[i + 2];
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < size ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64[chunk & 63] : '=';
    }
    return out;
}

// Whitespace and '=' are skipped wherever they appear; each character adds six bits, and a byte is
// emitted whenever eight are waiting. "TQ==" gives 19 then 16, twelve bits, so the byte is 1232 >>
// 4 = 77, 0x4D, and the four left-over bits are dropped.
bool Base64Decode(const std::string& text, std::vector<UInt8>& out)
{
    UInt32 buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (std::isspace(UInt8(c)) || c == '=')
            continue;
        const char* at = std::strchr(kBase64, c);
        // strchr finds the terminator when given a NUL, so `!c` is needed to refuse it.
        if (!at || !c)
            return false;
        // At most the lowest 14 bits are ever read, so bits shifted off the top of the 32-bit
        // buffer never matter.
        buffer = (buffer << 6) | UInt32(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(UInt8(buffer >> bits));
        }
    }
    return true;
}

// A string element's text without copying it, when it is one text node (the usual case).
bool SingleText(xmlNode* node, std::string_view& text)
{
    // The view points into the libxml2 node and is valid only while the document lives. An empty
    // element gives empty text; several children, or a child that is not plain text, returns false
    // so the caller copies with Content.
    xmlNode* child = node->children;
    if (!child) {
        text = {};
        return true;
    }
    if (child->next || child->type != XML_TEXT_NODE || !child->content)
        return false;
    text = reinterpret_cast<const char*>(child->content);
    return true;
}

// Decimal, or hexadecimal after "0x"; a leading zero does not make it octal. Values above the
// signed 64-bit range up to the unsigned maximum are kept as they are.
CFNumberRef ParseInteger(const std::string& text)
{
    // The base test skips blanks and signs, so "-0x10" parses as hexadecimal, -16, while "010"
    // stays decimal 10.
    size_t digits = text.find_first_not_of(" \t\n\r+-");
    int base = (digits != std::string::npos && text.compare(digits, 2, "0x") == 0) ? 16 : 10;
    size_t sign = text.find_first_not_of(" \t\n\r");
    // Negative text goes to strtoll, because strtoull would accept "-1" and wrap it to the
    // unsigned maximum.
    bool negative = sign != std::string::npos && text[sign] == '-';
    char* end = nullptr;
    errno = 0;
    if (negative) {
        long long value = std::strtoll(text.c_str(), &end, base);
        if (errno == ERANGE)
            return nullptr;
        // Trailing blanks are allowed; any other leftover character, or no digits at all, gives
        // null.
        while (std::isspace(UInt8(*end)))
            ++end;
        SInt64 v = value;
        return *end || end == text.c_str() ? nullptr : CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
    }
    unsigned long long value = std::strtoull(text.c_str(), &end, base);
    if (errno == ERANGE)
        return nullptr;
    while (std::isspace(UInt8(*end)))
        ++end;
    if (*end || end == text.c_str())
        return nullptr;
    // From 2^63 up to 2^64-1 the number is made by CreateUnsigned64Number; 18446744073709551615 is
    // kept, and one more fails with ERANGE.
    if (value > UInt64(std::numeric_limits<SInt64>::max()))
        return CreateUnsigned64Number(value);
    SInt64 v = SInt64(value);
    return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
}

// All text under the node, descendants included, copied out of libxml2's buffer before it is
// freed; no content gives "".
std::string Content(xmlNode* node)
{
    xmlChar* text = xmlNodeGetContent(node);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

// Element nodes only, compared by exact, case-sensitive name.
bool Is(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Skips text, whitespace and comment nodes between elements.
xmlNode* NextElement(xmlNode* node)
{
    while (node && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

// Six numbers in the date pattern, read as UTC by timegm: "2001-01-01T00:01:00Z" gives 60.
bool ParseDate(const std::string& text, double& at)
{
    std::tm tm{};
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
            &tm.tm_min, &tm.tm_sec)
        != 6)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    at = double(timegm(&tm)) - kUnixToAbsolute;
    return true;
}

// Builds objects from a document; `error` keeps the first failure, and every failed path releases
// what it built before returning null.
struct Reader {
    CFOptionFlags mutability;
    std::string error;

    CFTypeRef Fail(const std::string& message)
    {
        if (error.empty())
            error = message;
        return nullptr;
    }

    CFTypeRef Read(xmlNode* node, int depth)
    {
        // Bounds recursion so a deeply nested document cannot exhaust the stack.
        if (depth > 512)
            return Fail("property list nested too deeply");
        // Leaves (strings and data) are mutable only for MutableContainersAndLeaves; containers
        // are mutable for any option but Immutable.
        const bool leaves = mutability == kCFPropertyListMutableContainersAndLeaves;
        const bool containers = mutability != kCFPropertyListImmutable;
        if (Is(node, "dict")) {
            CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                &kCFTypeDictionaryValueCallBacks);
            // Children must alternate key and value; setting `child` to the value makes the next
            // step start after it. A repeated key keeps the later value.
            for (xmlNode* child = NextElement(node->children); child; child = NextElement(child->next)) {
                if (!Is(child, "key")) {
                    CFRelease(dict);
                    return Fail("expected <key> in <dict>");
                }
                xmlNode* valueNode = NextElement(child->next);
                if (!valueNode) {
                    CFRelease(dict);
                    return Fail("<key> without a value");
                }
                CFStringRef key = CreateStringUtf8(Content(child));
                CFTypeRef value = Read(valueNode, depth + 1);
                if (!value) {
                    CFRelease(key);
                    CFRelease(dict);
                    return nullptr;
                }
                CFDictionarySetValue(dict, key, value);
                CFRelease(key);
                CFRelease(value);
                child = valueNode;
            }
            if (containers)
                return dict;
            // For Immutable the mutable build is copied into a fixed dictionary and released.
            CFDictionaryRef frozen = CFDictionaryCreateCopy(nullptr, dict);
            CFRelease(dict);
            return frozen;
        }
        if (Is(node, "array")) {
            CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
            for (xmlNode* child = NextElement(node->children); child; child = NextElement(child->next)) {
                CFTypeRef value = Read(child, depth + 1);
                if (!value) {
                    CFRelease(array);
                    return nullptr;
                }
                CFArrayAppendValue(array, value);
                CFRelease(value);
            }
            if (containers)
                return array;
            CFArrayRef frozen = CFArrayCreateCopy(nullptr, array);
            CFRelease(array);
            return frozen;
        }
        if (Is(node, "string")) {
            std::string_view text;
            // The common single-text case converts straight from the node's buffer without an
            // extra copy.
            if (SingleText(node, text))
                return NewString(Utf16FromUtf8Lossy(text), leaves);
            return NewString(Utf16FromUtf8Lossy(Content(node)), leaves);
        }
        if (Is(node, "integer")) {
            std::string text = Content(node);
            CFNumberRef number = ParseInteger(text);
            return number ? number : Fail("bad <integer>: " + text);
        }
        // strtod skips leading blanks; trailing blanks pass, but any other trailing character or
        // empty text fails.
        if (Is(node, "real")) {
            std::string text = Content(node);
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            if (text.empty() || (end && *end && !std::isspace(UInt8(*end))))
                return Fail("bad <real>: " + text);
            return CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
        }
        // Shared boolean constants are returned instead of new objects.
        if (Is(node, "true"))
            return kCFBooleanTrue;
        if (Is(node, "false"))
            return kCFBooleanFalse;
        if (Is(node, "data")) {
            std::vector<UInt8> bytes;
            if (!Base64Decode(Content(node), bytes))
                return Fail("bad <data>");
            // Data is mutable only when leaves are.
            if (leaves) {
                CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
                CFDataAppendBytes(data, bytes.data(), CFIndex(bytes.size()));
                return data;
            }
            return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
        }
        if (Is(node, "date")) {
            double at;
            if (!ParseDate(Content(node), at))
                return Fail("bad <date>");
            return CFDateCreate(nullptr, at);
        }
        // Any other element fails with its name in the message.
        return Fail(std::string("unknown element <") + reinterpret_cast<const char*>(node->name) + ">");
    }
};

bool IsUnwritable(char16_t c)
{
    return standin::IsXmlUnwritable(c);
}

// Shortens text for messages to 40 UTF-16 units plus "..." and shows each unwritable unit as '?',
// so the message itself can be printed: a 50-unit key shows its first 40.
std::string Quoted(const std::u16string& text)
{
    std::u16string shown = text.size() > 40 ? text.substr(0, 40) + u"..." : text;
    for (auto& c : shown)
        if (IsUnwritable(c))
            c = u'?';
    std::string quoted(1, '"');
    quoted += Utf8FromUtf16(shown);
    quoted += '"';
    return quoted;
}

// Serializes into `out`, keeping the first failure in `error`; `out` holds a partial document
// after a failure.
struct Writer {
    std::string out;
    std::string error;

    bool Fail(std::string message)
    {
        if (error.empty())
            error = std::move(message);
        return false;
    }

    // The whole string is checked before anything is appended; U+0001 in a key, for example, fails
    // with "the key ... holds U+0001".
    bool Text(CFStringRef string, const char* what)
    {
        const std::u16string& text = AsString(string)->text;
        for (char16_t c : text)
            if (IsUnwritable(c)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
                return Fail(std::string(what) + " " + Quoted(text) + " holds " + code
                    + ", which an XML property list cannot carry");
            }
        standin::AppendXmlEscaped(out, Utf8FromUtf16(text), standin::XmlEscaping {});
        return true;
    }

    bool Write(CFTypeRef value, int depth)
    {
        // One tab per nesting level.
        std::string indent(size_t(depth), '\t');
        CFTypeID type = CFGetTypeID(value);
        if (type == CFStringGetTypeID()) {
            out += indent + "<string>";
            if (!Text(static_cast<CFStringRef>(value), "the string"))
                return false;
            out += "</string>\n";
        } else if (type == CFBooleanGetTypeID()) {
            out += indent + (CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n");
        } else if (type == CFNumberGetTypeID()) {
            auto number = static_cast<CFNumberRef>(value);
            char text[64];
            UInt64 above_signed = 0;
            if (CFNumberIsFloatType(number)) {
                double d;
                CFNumberGetValue(number, kCFNumberDoubleType, &d);
                // Seventeen significant digits are enough for a double to read back unchanged.
                std::snprintf(text, sizeof text, "%.17g", d);
                out += indent + "<real>" + text + "</real>\n";
            } else if (GetUnsigned64(number, above_signed)) {
                std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(above_signed));
                out += indent + "<integer>" + text + "</integer>\n";
            } else {
                SInt64 i;
                CFNumberGetValue(number, kCFNumberSInt64Type, &i);
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(i));
                out += indent + "<integer>" + text + "</integer>\n";
            }
        } else if (type == CFDataGetTypeID()) {
            auto data = static_cast<CFDataRef>(value);
            out += indent + "<data>" + Base64Encode(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)))
                + "</data>\n";
        } else if (type == CFDateGetTypeID()) {
            // Flooring drops fractions toward the earlier second: absolute time -0.5 becomes Unix
            // 978307199, written 2000-12-31T23:59:59Z.
            std::time_t t
                = std::time_t(std::floor(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value)) + kUnixToAbsolute));
            std::tm tm{};
            gmtime_r(&t, &tm);
            char text[32];
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
            out += indent + "<date>" + text + "</date>\n";
        } else if (type == CFArrayGetTypeID()) {
            auto array = static_cast<CFArrayRef>(value);
            // Empty containers are written self-closed.
            if (CFArrayGetCount(array) == 0) {
                out += indent + "<array/>\n";
                return true;
            }
            out += indent + "<array>\n";
            for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
                if (!Write(CFArrayGetValueAtIndex(array, i), depth + 1))
                    return false;
            out += indent + "</array>\n";
        } else if (type == CFDictionaryGetTypeID()) {
            auto dict = static_cast<CFDictionaryRef>(value);
            CFIndex count = CFDictionaryGetCount(dict);
            if (count == 0) {
                out += indent + "<dict/>\n";
                return true;
            }
            std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
            // Entries come out in the order CFDictionaryGetKeysAndValues gives them.
            CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
            out += indent + "<dict>\n";
            for (size_t i = 0; i < size_t(count); ++i) {
                // Property lists only allow string keys.
                if (CFGetTypeID(keys[i]) != CFStringGetTypeID())
                    return Fail("a dictionary key is not a string");
                auto key = static_cast<CFStringRef>(keys[i]);
                out += indent + "\t<key>";
                if (!Text(key, "the key"))
                    return false;
                out += "</key>\n";
                if (!Write(values[i], depth + 1)) {
                    // Each enclosing dictionary adds its key, innermost first: a bad value under
                    // "c" inside "b" ends in (under the key "c") (under the key "b").
                    error += " (under the key " + Quoted(AsString(key)->text) + ")";
                    return false;
                }
            }
            out += indent + "</dict>\n";
        } else {
            // Any type not handled above fails.
            return Fail("a value is not of a property-list type");
        }
        return true;
    }
};

// Parses XML bytes; on failure null, with the reason in `error`.
xmlDoc* ParseXml(const char* bytes, size_t size, std::string& error)
{
    // Empty input fails at once. libxml2 takes an int length, hence the size check; NONET keeps it
    // from fetching anything over the network, and the error and warning flags keep it silent.
    if (size == 0) {
        error = "no data";
        return nullptr;
    }
    if (size > size_t(std::numeric_limits<int>::max())) {
        error = "property list too large";
        return nullptr;
    }
    xmlDoc* doc = xmlReadMemory(bytes, int(size), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        error = "not well-formed XML";
        return nullptr;
    }
    // A document whose internal DTD declares entities is refused; the DOCTYPE that
    // CreatePropertyListXML writes has no internal subset, so its output passes.
    if (doc->intSubset && doc->intSubset->entities) {
        // Entity declarations have no place in a property list.
        xmlFreeDoc(doc);
        error = "entity declarations are not accepted";
        return nullptr;
    }
    return doc;
}

// Reads the property list out of a parsed document, which it frees.
CFPropertyListRef FromDocument(xmlDoc* doc, CFOptionFlags mutability, std::string& error)
{
    // The root may be <plist>, whose first element is read and any later ones ignored, or any
    // element read directly. The document is freed in every case.
    xmlNode* root = xmlDocGetRootElement(doc);
    CFTypeRef result = nullptr;
    Reader reader{mutability, {}};
    if (!root) {
        reader.error = "empty document";
    } else if (Is(root, "plist")) {
        xmlNode* top = NextElement(root->children);
        if (top)
            result = reader.Read(top, 0);
        else
            reader.error = "empty <plist>";
    } else {
        result = reader.Read(root, 0);
    }
    xmlFreeDoc(doc);
    if (!result)
        error = reader.error.empty() ? "unreadable property list" : reader.error;
    return result;
}

}

CFTypeID CFDateGetTypeID() { return kDateTypeID; }

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    // Wall-clock Unix seconds shifted to the 2001 epoch.
    return standin::WallClockNow() - kUnixToAbsolute;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at)
{
    return new OpaqueCFDate(at);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date)
{
    // Anything that is not a date reads as 0.
    auto* d = Cast<OpaqueCFDate>(date, kDateTypeID);
    return d ? d->at : 0;
}

// Null data fails as "no data". On failure a caller's errorString receives a new string with the
// reason; on success it stays null.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption,
    CFStringRef* errorString)
{
    if (errorString)
        *errorString = nullptr;
    std::string error;
    xmlDoc* doc = xmlData ? ParseXml(reinterpret_cast<const char*>(CFDataGetBytePtr(xmlData)),
                      size_t(CFDataGetLength(xmlData)), error)
                          : ParseXml(nullptr, 0, error);
    CFPropertyListRef result = doc ? FromDocument(doc, mutabilityOption, error) : nullptr;
    if (!result && errorString)
        *errorString = CreateStringUtf8(error);
    return result;
}

// The reason is dropped; null means the list could not be written.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    std::string error;
    return standin::cf::CreatePropertyListXML(propertyList, error);
}

// Valid when Writer can serialize it; the format argument is not consulted.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat)
{
    return plist && standin::cf::PropertyListProblem(plist).empty();
}

// Round-trips through XML text, so only writable lists copy and dates come back floored to whole
// seconds.
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
    CFOptionFlags mutabilityOption)
{
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, propertyList);
    if (!data)
        return nullptr;
    CFPropertyListRef copy = CFPropertyListCreateFromXMLData(nullptr, data, mutabilityOption, nullptr);
    CFRelease(data);
    return copy;
}

namespace standin::cf {

// Header and DOCTYPE, then the body, then the closing tag; a null or unwritable list gives null
// with the reason in `error`.
CFDataRef CreatePropertyListXML(CFPropertyListRef plist, std::string& error)
{
    Writer writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\">\n";
    if (!plist) {
        error = "no property list";
        return nullptr;
    }
    if (!writer.Write(plist, 0)) {
        error = writer.error;
        return nullptr;
    }
    writer.out += "</plist>\n";
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(writer.out.data()), CFIndex(writer.out.size()));
}

// Returns the empty string when the list can be written, else Writer's reason; the text is built
// and discarded.
std::string PropertyListProblem(CFPropertyListRef plist)
{
    if (!plist)
        return "no property list";
    Writer writer;
    return writer.Write(plist, 0) ? std::string() : writer.error;
}

// A missing or empty file returns null with `error` untouched, which callers read as nothing
// stored; a failed read or parse returns null with the reason. The read is given
// kMostPropertyListBytes as its limit, and the bytes are freed as soon as they are parsed.
CFPropertyListRef ReadPropertyListFile(const std::string& path, CFOptionFlags mutability, std::string* error)
{
    auto fail = [&](std::string reason) -> CFPropertyListRef {
        if (error)
            *error = std::move(reason);
        return nullptr;
    };
    xmlDoc* doc = nullptr;
    std::string reason;
    {
        standin::FileRead read = standin::ReadUserFile(path, standin::kMostPropertyListBytes);
        if (read.status == standin::FileRead::Status::kMissing)
            return nullptr;
        if (!read.ok())
            return fail(std::move(read.reason));
        if (read.bytes.empty())
            return nullptr;
        doc = ParseXml(read.bytes.data(), read.bytes.size(), reason);
    }
    CFPropertyListRef plist = doc ? FromDocument(doc, mutability, reason) : nullptr;
    return plist ? plist : fail(reason);
}

// Fails with Writer's reason when the list cannot be serialized, with a size reason when the text
// exceeds the read limit, and with "cannot be written" when ReplaceFileContent fails;
// `new_file_mode` is passed straight through.
bool WritePropertyListFile(const std::string& path, CFPropertyListRef plist, std::string* error, mode_t new_file_mode)
{
    std::string reason;
    CFDataRef data = CreatePropertyListXML(plist, reason);
    // A file that could not be read back would lose every value in it at the next reading.
    if (data && std::size_t(CFDataGetLength(data)) > standin::kMostPropertyListBytes) {
        CFRelease(data);
        data = nullptr;
        reason = "it would be larger than " + std::to_string(standin::kMostPropertyListBytes)
            + " bytes, more than can be read back";
    }
    bool ok = data
        && standin::ReplaceFileContent(path,
            std::string_view(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data))),
            new_file_mode);
    if (data) {
        CFRelease(data);
        if (!ok)
            reason = "cannot be written";
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

}

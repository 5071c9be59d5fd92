/*
 * Implements the CF string functions over OpaqueCFString, which stores UTF-16 text with a flag
 * saying whether it may be edited. Creation funnels through NewString, byte conversions through
 * Decode and Encode, and range arguments through ValidRange, which rejects rather than trims a
 * range outside the text. Mutators fetch the string through Editable, so calls on an immutable
 * string quietly do nothing. CFSTR constants are interned once per UTF-8 text and never freed.
 */
#include "string_object.h"
#include "text_rules.h"

#include <standin/cf/collections.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

using namespace standin::cf;

// Equality is on the UTF-16 units alone, the same units Hash folds in, so strings differing only
// in mutability compare equal and hash alike.
bool OpaqueCFString::Equals(const Object& other) const
{
    return text == static_cast<const OpaqueCFString&>(other).text;
}

CFHashCode OpaqueCFString::Hash() const
{
    // FNV-1a over the UTF-16 units.
    CFHashCode hash = 14695981039346656037ull;
    for (char16_t c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

namespace standin::cf {

CFMutableStringRef NewString(std::u16string text, bool is_mutable)
{
    return new OpaqueCFString(std::move(text), is_mutable);
}

CFStringRef CreateString(std::u16string_view text)
{
    return NewString(std::u16string(text));
}

CFStringRef CreateStringUtf8(std::string_view text)
{
    return NewString(Utf16FromUtf8Lossy(text));
}

// When AsString finds no string, empty text is returned, which callers cannot tell from an empty
// string.
std::u16string Characters(CFStringRef string)
{
    auto* s = AsString(string);
    return s ? s->text : std::u16string();
}

std::string ToUtf8(CFStringRef string)
{
    auto* s = AsString(string);
    return s ? Utf8FromUtf16(s->text) : std::string();
}

}

namespace {

// Clamps a range to the text; false when it does not lie inside it.
bool ValidRange(const std::u16string& text, CFRange range)
{
    // A range fits only if location and length are both non-negative and it ends within the text:
    // for 5 units, {3,2} passes and {3,3} fails.
    return range.location >= 0 && range.length >= 0 && size_t(range.location + range.length) <= text.size();
}

// Null for immutable strings, so each mutator that uses it leaves them unchanged.
OpaqueCFString* Editable(CFMutableStringRef string)
{
    auto* s = AsMutableString(string);
    return s && s->mutable_ ? s : nullptr;
}

}

// One object per distinct UTF-8 text, kept forever and made immortal, so the same literal always
// gives the same pointer. The mutex and map are never destroyed, so calls late in the process
// still find them.
CFStringRef standin_CFSTR(const char* utf8)
{
    static auto* mutex = new std::mutex;
    static auto* constants = new std::map<std::string, OpaqueCFString*>;
    std::lock_guard lock(*mutex);
    auto& slot = (*constants)[utf8];
    if (!slot) {
        slot = new OpaqueCFString(Utf16FromUtf8Lossy(utf8));
        slot->MakeImmortal();
    }
    return slot;
}

CFTypeID CFStringGetTypeID() { return kStringTypeID; }

CFStringEncoding CFStringGetSystemEncoding() { return kCFStringEncodingMacRoman; }

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) { return IsKnownEncoding(encoding); }

// Multiplies the UTF-16 unit count by a fixed factor per encoding; 10 units give 30 for UTF-8 and
// 40 for UTF-32, and unlisted encodings count one byte per unit.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingUTF8:
        return length * 3;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
        return length * 2;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        return length * 4;
    case kCFStringEncodingNonLossyASCII:
        return length * 6;
    default:
        return length;
    }
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
    Boolean)
{
    // A null byte pointer is allowed only with a length of 0; bytes that Decode rejects give null.
    if (numBytes < 0 || (!bytes && numBytes > 0))
        return nullptr;
    auto decoded = Decode(std::string_view(reinterpret_cast<const char*>(bytes), size_t(numBytes)), encoding);
    return decoded ? NewString(std::move(*decoded)) : nullptr;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cStr, CFStringEncoding encoding)
{
    if (!cStr)
        return nullptr;
    return CFStringCreateWithBytes(allocator, reinterpret_cast<const UInt8*>(cStr), CFIndex(std::strlen(cStr)),
        encoding, false);
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef allocator, const char* cStr, CFStringEncoding encoding,
    CFAllocatorRef)
{
    // The deallocator is ignored: the text is decoded into a new string, so the caller keeps its
    // buffer.
    return CFStringCreateWithCString(allocator, cStr, encoding);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef allocator, ConstStr255Param pStr, CFStringEncoding encoding)
{
    if (!pStr)
        return nullptr;
    // The first byte is the length, so at most 255 bytes are read, starting at pStr + 1.
    return CFStringCreateWithBytes(allocator, pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    if (numChars < 0 || (!chars && numChars > 0))
        return nullptr;
    // UniChar units are taken as UTF-16 as they are, with no validation.
    return NewString(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(numChars)));
}

CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef allocator, const UniChar* chars, CFIndex numChars,
    CFAllocatorRef)
{
    return CFStringCreateWithCharacters(allocator, chars, numChars);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef string)
{
    auto* s = AsString(string);
    if (!s)
        return nullptr;
    // An immutable string is shared with a new retain; a mutable one is copied so later edits do
    // not show through.
    if (!s->mutable_) {
        CFRetain(string);
        return string;
    }
    return NewString(s->text);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef string, CFRange range)
{
    auto* s = AsString(string);
    if (!s || !ValidRange(s->text, range))
        return nullptr;
    return NewString(s->text.substr(size_t(range.location), size_t(range.length)));
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return NewString(std::u16string(), true);
}

// A null source gives an empty mutable string rather than null.
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef string)
{
    auto* s = AsString(string);
    return NewString(s ? s->text : std::u16string(), true);
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef allocator, CFStringRef string,
    CFStringEncoding encoding, UInt8 lossByte)
{
    auto* s = AsString(string);
    if (!s)
        return nullptr;
    auto encoded = Encode(s->text, encoding, char(lossByte));
    if (!encoded)
        return nullptr;
    // Only plain UTF-16 gets the two leading bytes; the BE and LE forms do not.
    if (encoding == kCFStringEncodingUTF16)
        encoded->insert(0, "\xFE\xFF", 2);
    return CFDataCreate(allocator, reinterpret_cast<const UInt8*>(encoded->data()), CFIndex(encoded->size()));
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef allocator, CFDataRef data,
    CFStringEncoding encoding)
{
    if (!data)
        return nullptr;
    return CFStringCreateWithBytes(allocator, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true);
}

CFIndex CFStringGetLength(CFStringRef string)
{
    auto* s = AsString(string);
    return s ? CFIndex(s->text.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index)
{
    auto* s = AsString(string);
    // Out-of-range indexes return 0 rather than failing.
    if (!s || index < 0 || size_t(index) >= s->text.size())
        return 0;
    return s->text[size_t(index)];
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer)
{
    auto* s = AsString(string);
    if (!s || !buffer || !ValidRange(s->text, range))
        return;
    // Copies exactly range.length units, so the buffer must hold that many.
    std::copy_n(s->text.data() + range.location, range.length, buffer);
}

const UniChar* CFStringGetCharactersPtr(CFStringRef string)
{
    auto* s = AsString(string);
    // Only immutable strings give a pointer into their own storage; a mutable one could reallocate
    // it on the next edit.
    return s && !s->mutable_ ? reinterpret_cast<const UniChar*>(s->text.c_str()) : nullptr;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    auto* s = AsString(string);
    if (!s || !buffer || bufferSize <= 0)
        return false;
    auto encoded = Encode(s->text, encoding);
    // The terminator needs one more byte: "abc" in UTF-8 needs a bufferSize of at least 4.
    if (!encoded || CFIndex(encoded->size()) + 1 > bufferSize)
        return false;
    std::memcpy(buffer, encoded->data(), encoded->size());
    buffer[encoded->size()] = '\0';
    return true;
}

const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding)
{
    // Always null, so callers have to fall back to CFStringGetCString.
    return nullptr;
}

Boolean CFStringGetPascalString(CFStringRef string, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    auto* s = AsString(string);
    if (!s || !buffer || bufferSize <= 0)
        return false;
    auto encoded = Encode(s->text, encoding);
    // Encodings longer than 255 bytes fail since the length must fit in buffer[0]; no terminator
    // is written, so 3 bytes need a bufferSize of 4.
    if (!encoded || encoded->size() > 255 || CFIndex(encoded->size()) + 1 > bufferSize)
        return false;
    buffer[0] = UInt8(encoded->size());
    std::memcpy(buffer + 1, encoded->data(), encoded->size());
    return true;
}

// Converts one code point at a time, a valid surrogate pair as two units together, and stops at
// the first piece Encode rejects or that would overflow maxBufLen; with a null buffer it only
// measures. It returns UTF-16 units converted and reports bytes in usedBufLen: "héllo" with
// maxBufLen 3 in UTF-8 stores "hé" in 3 bytes and returns 2.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte, Boolean,
    UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen)
{
    auto* s = AsString(string);
    CFIndex used = 0, converted = 0;
    if (s && ValidRange(s->text, range)) {
        const std::u16string_view text(s->text);
        size_t i = size_t(range.location);
        const size_t end = size_t(range.location + range.length);
        while (i < end) {
            size_t units = 1;
            if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                units = 2;
            auto piece = Encode(text.substr(i, units), encoding, char(lossByte));
            if (!piece)
                break;
            if (buffer && used + CFIndex(piece->size()) > maxBufLen)
                break;
            if (buffer)
                std::memcpy(buffer + used, piece->data(), piece->size());
            used += CFIndex(piece->size());
            converted += CFIndex(units);
            i += units;
        }
    }
    if (usedBufLen)
        *usedBufLen = used;
    return converted;
}

// Skips leading space, takes one sign, then digits until the first non-digit. The magnitude is
// capped at 2^31 inside the loop so long inputs cannot overflow, then clamped: "-2147483648" gives
// INT32_MIN, "99999999999" gives INT32_MAX, "abc" gives 0.
SInt32 CFStringGetIntValue(CFStringRef string)
{
    auto* s = AsString(string);
    if (!s)
        return 0;
    const auto& t = s->text;
    size_t i = 0;
    while (i < t.size() && IsSpace(t[i]))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long value = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        value = value * 10 + (t[i] - u'0');
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    if (negative)
        value = -value;
    return SInt32(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

double CFStringGetDoubleValue(CFStringRef string)
{
    std::string text = ToUtf8(string);
    const char* start = text.c_str();
    char* end = nullptr;
    double value = std::strtod(start, &end);
    // Text strtod cannot parse gives 0.0; otherwise parsing stops at the first character it cannot
    // use.
    return end == start ? 0.0 : value;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options)
{
    return CompareText(Characters(a), Characters(b), options);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange range, CFStringCompareFlags options)
{
    std::u16string left = Characters(a);
    // A range outside the first string's text yields kCFCompareLessThan.
    if (!ValidRange(left, range))
        return kCFCompareLessThan;
    return CompareText(std::u16string_view(left).substr(size_t(range.location), size_t(range.length)), Characters(b),
        options);
}

Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
    CFStringCompareFlags options, CFRange* result)
{
    auto* s = AsString(string);
    auto* needle = AsString(stringToFind);
    if (!s || !needle || !ValidRange(s->text, rangeToSearch))
        return false;
    auto haystack = std::u16string_view(s->text).substr(size_t(rangeToSearch.location), size_t(rangeToSearch.length));
    CFRange found = FindText(haystack, needle->text, options);
    if (found.location == kCFNotFound)
        return false;
    // FindText reports a position inside the searched slice, so the slice's start is added back.
    if (result)
        *result = CFRange{found.location + rangeToSearch.location, found.length};
    return true;
}

CFRange CFStringFind(CFStringRef string, CFStringRef stringToFind, CFStringCompareFlags options)
{
    CFRange result{kCFNotFound, 0};
    // Searches the whole string; any failure, including a null argument, gives {kCFNotFound, 0}.
    if (!CFStringFindWithOptions(string, stringToFind, CFRangeMake(0, CFStringGetLength(string)), options, &result))
        return CFRange{kCFNotFound, 0};
    return result;
}

Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix)
{
    // An empty prefix is reported as absent.
    if (CFStringGetLength(prefix) == 0)
        return false;
    return CFStringFind(string, prefix, kCFCompareAnchored).location == 0;
}

Boolean CFStringHasSuffix(CFStringRef string, CFStringRef suffix)
{
    if (CFStringGetLength(suffix) == 0)
        return false;
    return CFStringFind(string, suffix, kCFCompareAnchored | kCFCompareBackwards).location != kCFNotFound;
}

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef string, CFStringRef separator)
{
    auto* s = AsString(string);
    auto* sep = AsString(separator);
    if (!s || !sep)
        return nullptr;
    CFMutableArrayRef parts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    auto add = [&](std::u16string piece) {
        CFStringRef part = NewString(std::move(piece));
        CFArrayAppendValue(parts, part);
        CFRelease(part);
    };
    // An empty separator gives a one-element array holding the whole text.
    if (sep->text.empty()) {
        add(s->text);
        return parts;
    }
    // Each separator splits, so "a,,b" on "," gives "a", "", "b", and a trailing separator gives a
    // final empty string.
    size_t start = 0;
    for (;;) {
        size_t at = s->text.find(sep->text, start);
        if (at == std::u16string::npos) {
            add(s->text.substr(start));
            break;
        }
        add(s->text.substr(start, at - start));
        start = at + sep->text.size();
    }
    return parts;
}

// Elements and a separator that are not strings contribute empty text; three strings are joined
// with two separators.
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef strings, CFStringRef separator)
{
    std::u16string joined;
    const std::u16string sep = Characters(separator);
    for (CFIndex i = 0, n = CFArrayGetCount(strings); i < n; ++i) {
        if (i)
            joined += sep;
        joined += Characters(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i)));
    }
    return NewString(std::move(joined));
}

void CFStringAppend(CFMutableStringRef string, CFStringRef appended)
{
    auto* s = Editable(string);
    auto* tail = AsString(appended);
    // The temporary copy lets a string be appended to itself.
    if (s && tail)
        s->text += std::u16string(tail->text);
}

void CFStringAppendCString(CFMutableStringRef string, const char* cStr, CFStringEncoding encoding)
{
    auto* s = Editable(string);
    if (!s || !cStr)
        return;
    // cStr is read up to its terminating null; if Decode rejects it nothing is appended.
    if (auto decoded = Decode(cStr, encoding))
        s->text += *decoded;
}

void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars)
{
    auto* s = Editable(string);
    if (s && chars && numChars > 0)
        s->text.append(reinterpret_cast<const char16_t*>(chars), size_t(numChars));
}

void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted)
{
    auto* s = Editable(string);
    auto* piece = AsString(inserted);
    if (s && piece && index >= 0 && size_t(index) <= s->text.size())
        s->text.insert(size_t(index), std::u16string(piece->text));
}

void CFStringDelete(CFMutableStringRef string, CFRange range)
{
    auto* s = Editable(string);
    if (s && ValidRange(s->text, range))
        s->text.erase(size_t(range.location), size_t(range.length));
}

void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement)
{
    auto* s = Editable(string);
    auto* piece = AsString(replacement);
    if (s && piece && ValidRange(s->text, range))
        s->text.replace(size_t(range.location), size_t(range.length), std::u16string(piece->text));
}

void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement)
{
    auto* s = Editable(string);
    auto* piece = AsString(replacement);
    if (s && piece)
        s->text = std::u16string(piece->text);
}

CFIndex CFStringFindAndReplace(CFMutableStringRef string, CFStringRef stringToFind, CFStringRef replacement,
    CFRange rangeToSearch, CFStringCompareFlags options)
{
    auto* s = Editable(string);
    auto* needle = AsString(stringToFind);
    auto* piece = AsString(replacement);
    // An empty needle replaces nothing and returns 0.
    if (!s || !needle || !piece || needle->text.empty() || !ValidRange(s->text, rangeToSearch))
        return 0;
    const std::u16string find = needle->text, with = piece->text;
    CFIndex count = 0;
    size_t at = size_t(rangeToSearch.location);
    size_t end = size_t(rangeToSearch.location + rangeToSearch.length);
    // Backwards and anchored flags are dropped so each step finds the next match forward; scanning
    // resumes after the inserted text and end moves by the length change. "aaa" with "a" replaced
    // by "bb" over {0,3} gives "bbbbbb" and returns 3.
    while (at + find.size() <= end) {
        CFRange found = FindText(std::u16string_view(s->text).substr(at, end - at), find,
            options & ~CFStringCompareFlags(kCFCompareBackwards | kCFCompareAnchored));
        if (found.location == kCFNotFound)
            break;
        size_t pos = at + size_t(found.location);
        s->text.replace(pos, find.size(), with);
        end = end - find.size() + with.size();
        at = pos + with.size();
        ++count;
    }
    return count;
}

void CFStringTrimWhitespace(CFMutableStringRef string)
{
    auto* s = Editable(string);
    if (!s)
        return;
    size_t begin = 0, end = s->text.size();
    while (begin < end && IsSpace(s->text[begin]))
        ++begin;
    while (end > begin && IsSpace(s->text[end - 1]))
        --end;
    // Text made only of spaces ends up empty.
    s->text = s->text.substr(begin, end - begin);
}

void CFStringUppercase(CFMutableStringRef string, CFLocaleRef)
{
    // Case is mapped one UTF-16 unit at a time, so the length never changes.
    if (auto* s = Editable(string))
        for (auto& c : s->text)
            c = ToUpper(c);
}

void CFStringLowercase(CFMutableStringRef string, CFLocaleRef)
{
    if (auto* s = Editable(string))
        for (auto& c : s->text)
            c = ToLower(c);
}

CFStringRef CreateTypeStringWithOSType(OSType type)
{
    // The four bytes, highest first, are decoded as MacRoman.
    char bytes[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    return NewString(*Decode(std::string_view(bytes, 4), kCFStringEncodingMacRoman));
}

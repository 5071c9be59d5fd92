// UUIDs and character sets.

#include "string_object.h"
#include "text_rules.h"

#include <standin/cf/uuid.h>

#include <array>
#include <cctype>
#include <mutex>
#include <cstdio>
#include <cwctype>
#include <random>
#include <sys/random.h>

using namespace standin::cf;

// Gives UUIDs and character sets their object types. A UUID holds sixteen bytes, and equality and
// hashing go by those bytes. The bytes are either filled at random with the version and variant
// bits set, or parsed from the 36-character hyphenated hex form that Describe also writes. A
// character set either stands for a predefined class, tested by a rule per case, or holds the
// characters of a string that are searched one by one. Predefined sets are made once per value
// under a lock and are never freed.
struct OpaqueCFUUID : Object {
    OpaqueCFUUID() : Object(kUUIDTypeID) { }
    bool Equals(const Object& other) const override { return bytes == static_cast<const OpaqueCFUUID&>(other).bytes; }
    CFHashCode Hash() const override
    {
        // Polynomial hash over the bytes in order: bytes 01 02 give (0*131+1)*131+2 = 133.
        CFHashCode hash = 0;
        for (UInt8 b : bytes)
            hash = hash * 131 + b;
        return hash;
    }
    std::u16string Describe() const override
    {
        char text[40];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
            bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
            bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        // The formatted text is exactly 32 hex digits and 4 hyphens, 36 characters, so the 40-byte
        // buffer holds it with its terminator.
        return std::u16string(text, text + 36);
    }
    std::array<UInt8, 16> bytes{};
};

CFTypeID CFUUIDGetTypeID() { return kUUIDTypeID; }

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    auto* uuid = new OpaqueCFUUID;
    size_t filled = 0;
    while (filled < uuid->bytes.size()) {
        // getrandom may return fewer bytes than asked, so the loop resumes after the count already
        // filled.
        ssize_t n = getrandom(uuid->bytes.data() + filled, uuid->bytes.size() - filled, 0);
        // On an error or no progress, every byte is refilled from std::random_device, not only the
        // missing ones, and the loop stops.
        if (n <= 0) {
            std::random_device device;
            for (auto& b : uuid->bytes)
                b = UInt8(device());
            break;
        }
        filled += size_t(n);
    }
    // Forces the version nibble to 4 and the top two bits of byte 8 to binary 10: 0xAB becomes
    // 0x4B, and 0xFF in byte 8 becomes 0xBF.
    uuid->bytes[6] = UInt8((uuid->bytes[6] & 0x0F) | 0x40);
    uuid->bytes[8] = UInt8((uuid->bytes[8] & 0x3F) | 0x80);
    return uuid;
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid)
{
    auto* u = Cast<OpaqueCFUUID>(uuid, kUUIDTypeID);
    return u ? CreateString(u->Describe()) : nullptr;
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef text)
{
    std::u16string chars = Characters(text);
    // Only the full 36-character form passes; braces or a missing hyphen change the length or fail
    // the hyphen check.
    if (chars.size() != 36)
        return nullptr;
    auto* uuid = new OpaqueCFUUID;
    size_t byte = 0;
    for (size_t i = 0; i < chars.size();) {
        // Hyphens sit at offsets 8, 13, 18 and 23, so every hex pair starts right after one and
        // the 32 digits fill exactly 16 bytes.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (chars[i] != u'-') {
                CFRelease(uuid);
                return nullptr;
            }
            ++i;
            continue;
        }
        // Maps a digit of either case to 0 through 15 and anything else to -1; OR-ing 0x20 lowers
        // ASCII letters.
        auto hex = [](char16_t c) {
            return c >= u'0' && c <= u'9' ? c - u'0'
                : (c | 0x20) >= u'a' && (c | 0x20) <= u'f' ? (c | 0x20) - u'a' + 10
                                                           : -1;
        };
        int hi = hex(chars[i]), lo = hex(chars[i + 1]);
        if (hi < 0 || lo < 0) {
            // The half-filled object is released, so the caller never sees it.
            CFRelease(uuid);
            return nullptr;
        }
        uuid->bytes[byte++] = UInt8(hi * 16 + lo);
        i += 2;
    }
    return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    // A null or non-UUID argument yields all zero bytes.
    CFUUIDBytes out{};
    if (auto* u = Cast<OpaqueCFUUID>(uuid, kUUIDTypeID)) {
        auto& b = u->bytes;
        out = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
    }
    return out;
}

struct OpaqueCFCharacterSet : Object {
    OpaqueCFCharacterSet() : Object(kCharacterSetTypeID) { }
    // Zero marks a set made from a string, for which only members is searched.
    CFCharacterSetPredefinedSet predefined = CFCharacterSetPredefinedSet(0);
    std::u16string members;
    bool Contains(UniChar c) const
    {
        switch (predefined) {
        case kCFCharacterSetControl:
            return std::iswcntrl(wint_t(c));
        case kCFCharacterSetWhitespace:
            return c == u' ' || c == u'\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
        case kCFCharacterSetWhitespaceAndNewline:
            return IsSpace(c) || c == 0x85;
        case kCFCharacterSetDecimalDigit:
            return c >= u'0' && c <= u'9';
        case kCFCharacterSetLetter:
            return ToLower(c) != ToUpper(c) || (c < 0x80 && std::isalpha(c));
        case kCFCharacterSetAlphaNumeric:
            return (c >= u'0' && c <= u'9') || ToLower(c) != ToUpper(c);
        // Any predefined value without its own case also lands here, where members is empty and
        // the answer is false.
        default:
            return members.find(char16_t(c)) != std::u16string::npos;
        }
    }
};

CFTypeID CFCharacterSetGetTypeID() { return kCharacterSetTypeID; }

CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet set)
{
    // Indexed by the predefined value itself, so slot 0 stays unused; the array is never freed, so
    // the immortal sets stay reachable.
    static auto* sets = new std::array<OpaqueCFCharacterSet*, 11>{};
    static std::mutex mutex;
    // Out-of-range values return null before taking the lock, without making a set.
    if (set < 1 || set > 10)
        return nullptr;
    // The lock makes concurrent first calls for one value create a single set.
    std::lock_guard lock(mutex);
    auto& slot = (*sets)[size_t(set)];
    if (!slot) {
        slot = new OpaqueCFCharacterSet;
        slot->predefined = set;
        slot->MakeImmortal();
    }
    return slot;
}

CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef, CFStringRef string)
{
    auto* set = new OpaqueCFCharacterSet;
    // Membership is a linear search of these UTF-16 units, so duplicate characters are harmless.
    set->members = Characters(string);
    return set;
}

Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c)
{
    auto* s = Cast<OpaqueCFCharacterSet>(set, kCharacterSetTypeID);
    return s && s->Contains(c);
}

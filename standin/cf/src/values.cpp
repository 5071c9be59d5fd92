// Booleans, null, numbers and data.

#include "type_ids.h"
#include "unsigned_numbers.h"

#include <standin/cf/object.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace standin::cf;

// Implements the value objects: the two booleans and null as immortal statics, numbers, and byte
// data. A number keeps an SInt64 or a double, the type it was created with, and a flag for
// unsigned values past the signed maximum. Reads convert a number to any requested type and report
// whether the result was exact. Equality, hashing and comparison work across integers and floats,
// so 3 and 3.0 match. Data objects hold a byte vector with a mutable flag; every mutator goes
// through EditableData, so calls on immutable data do nothing.
struct OpaqueCFBoolean : Object {
    explicit OpaqueCFBoolean(bool v) : Object(kBooleanTypeID), value(v) { MakeImmortal(); }
    std::u16string Describe() const override { return value ? u"true" : u"false"; }
    CFHashCode Hash() const override { return value ? 1 : 0; }
    bool value;
};

struct OpaqueCFNull : Object {
    OpaqueCFNull() : Object(kNullTypeID) { MakeImmortal(); }
    std::u16string Describe() const override { return u"<CFNull>"; }
};

namespace {
OpaqueCFBoolean g_true(true);
OpaqueCFBoolean g_false(false);
OpaqueCFNull g_null;
}

const CFBooleanRef kCFBooleanTrue = &g_true;
const CFBooleanRef kCFBooleanFalse = &g_false;
const CFNullRef kCFNull = &g_null;

CFTypeID CFBooleanGetTypeID() { return kBooleanTypeID; }
CFTypeID CFNullGetTypeID() { return kNullTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    auto* b = Cast<OpaqueCFBoolean>(boolean, kBooleanTypeID);
    // A null or non-boolean argument reads as false.
    return b && b->value;
}

// Numbers keep either a 64-bit integer or a double, and the type they were made with.
struct OpaqueCFNumber : Object {
    OpaqueCFNumber() : Object(kNumberTypeID) { }
    bool Equals(const Object& other) const override
    {
        auto& o = static_cast<const OpaqueCFNumber&>(other);
        // Two integers compare by bits and flag, so 2^63 (the bits of INT64_MIN, flagged) differs
        // from INT64_MIN; any float operand turns both sides into doubles, and then NaN equals
        // NaN.
        if (!is_float && !o.is_float)
            return integer == o.integer && above_signed == o.above_signed;
        double a = AsDouble(), b = o.AsDouble();
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    CFHashCode Hash() const override
    {
        // Integral doubles below 9.2e18 in magnitude hash as the same integer, so 3.0 and 3, which
        // Equals treats as equal, hash alike; other doubles such as 0.5 hash by their bit pattern.
        // The bound keeps the conversion to SInt64 in range.
        if (!is_float || (std::isfinite(real) && real == std::floor(real) && std::fabs(real) < 9.2e18))
            return CFHashCode(is_float ? SInt64(real) : integer);
        CFHashCode bits;
        std::memcpy(&bits, &real, sizeof bits);
        return bits;
    }
    std::u16string Describe() const override
    {
        // std::to_string prints doubles with six decimals, so 3.0 describes as 3.000000.
        std::string text = is_float ? std::to_string(real)
            : above_signed          ? std::to_string(UInt64(integer))
                                    : std::to_string(integer);
        return std::u16string(text.begin(), text.end());
    }
    // A flagged integer is reinterpreted as unsigned first, so its double is positive.
    double AsDouble() const { return is_float ? real : above_signed ? double(UInt64(integer)) : double(integer); }

    CFNumberType type = kCFNumberSInt32Type;
    bool is_float = false;
    // `integer` holds the bits of an unsigned value above the signed maximum.
    bool above_signed = false;
    SInt64 integer = 0;
    double real = 0;
};

namespace {

bool IsFloatType(CFNumberType type)
{
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType
        || type == kCFNumberDoubleType;
}

// The byte width both reports a number's size and chooses how far CFNumberGetValue narrows.
CFIndex ByteSize(CFNumberType type)
{
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return 4;
    case kCFNumberLongType:
        return sizeof(long);
    case kCFNumberCFIndexType:
        return sizeof(CFIndex);
    default:
        return 8;
    }
}

template <class T>
bool StoreInteger(SInt64 value, void* out)
{
    // Always writes the truncated value, then reports whether it fit: 300 as SInt8 writes 44 and
    // returns false.
    T narrowed = T(value);
    std::memcpy(out, &narrowed, sizeof narrowed);
    return value >= SInt64(std::numeric_limits<T>::min()) && value <= SInt64(std::numeric_limits<T>::max());
}

}

CFTypeID CFNumberGetTypeID() { return kNumberTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr)
{
    // A missing value pointer, or a type outside the SInt8 through Max range, gives null.
    if (!valuePtr || type < kCFNumberSInt8Type || type > kCFNumberMaxType)
        return nullptr;
    auto* number = new OpaqueCFNumber;
    number->type = type;
    // The stored form follows the requested type: float types fill real, and all others fill
    // integer, sign-extended from their width.
    number->is_float = IsFloatType(type);
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: {
        SInt8 v;
        std::memcpy(&v, valuePtr, 1);
        number->integer = v;
        break;
    }
    case kCFNumberSInt16Type:
    case kCFNumberShortType: {
        SInt16 v;
        std::memcpy(&v, valuePtr, 2);
        number->integer = v;
        break;
    }
    case kCFNumberSInt32Type:
    case kCFNumberIntType: {
        SInt32 v;
        std::memcpy(&v, valuePtr, 4);
        number->integer = v;
        break;
    }
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        float v;
        std::memcpy(&v, valuePtr, 4);
        number->real = v;
        break;
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        std::memcpy(&number->real, valuePtr, 8);
        break;
    case kCFNumberLongType: {
        long v;
        std::memcpy(&v, valuePtr, sizeof v);
        number->integer = v;
        break;
    }
    default:
        // The remaining types are read as eight bytes into integer.
        std::memcpy(&number->integer, valuePtr, 8);
        break;
    }
    return number;
}

namespace standin::cf {

CFNumberRef CreateUnsigned64Number(UInt64 value)
{
    auto* number = new OpaqueCFNumber;
    number->type = kCFNumberSInt64Type;
    number->integer = SInt64(value);
    // Values above INT64_MAX keep their bits in integer with the flag set: 2^63 is stored as
    // INT64_MIN, flagged.
    number->above_signed = value > UInt64(std::numeric_limits<SInt64>::max());
    return number;
}

bool GetUnsigned64(CFNumberRef number, UInt64& value)
{
    auto* n = Cast<OpaqueCFNumber>(number, kNumberTypeID);
    // Only flagged values answer here; smaller unsigned values are ordinary signed numbers and
    // return false, leaving the caller to read them the usual way.
    if (!n || !n->above_signed)
        return false;
    value = UInt64(n->integer);
    return true;
}

}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    auto* n = Cast<OpaqueCFNumber>(number, kNumberTypeID);
    // Null or a non-number reports SInt32, so CFNumberGetByteSize gives 4 for it.
    return n ? n->type : kCFNumberSInt32Type;
}

CFIndex CFNumberGetByteSize(CFNumberRef number)
{
    return ByteSize(CFNumberGetType(number));
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    auto* n = Cast<OpaqueCFNumber>(number, kNumberTypeID);
    return n && n->is_float;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr)
{
    auto* n = Cast<OpaqueCFNumber>(number, kNumberTypeID);
    if (!n || !valuePtr)
        return false;
    if (IsFloatType(type)) {
        double value = n->AsDouble();
        if (type == kCFNumberFloat32Type || type == kCFNumberFloatType) {
            float f = float(value);
            std::memcpy(valuePtr, &f, sizeof f);
            // Exact when the float widens back to the same double: 0.5 is exact and 0.1 is not.
            // NaN counts as exact, although NaN never equals itself.
            return double(f) == value || std::isnan(value);
        }
        std::memcpy(valuePtr, &value, sizeof value);
        // Exact only when the double converts back within range to the same integer.
        return n->is_float
            || (value >= -9.2233720368547758e18 && value < 9.2233720368547758e18 && SInt64(value) == n->integer);
    }
    // Flagged values skip the conversion below; every target returns false, even the 64-bit ones
    // that receive the raw bits.
    if (n->above_signed) {
        // No signed type holds it: the 64-bit types get its bits, the others the largest value.
        if (ByteSize(type) == 8)
            std::memcpy(valuePtr, &n->integer, sizeof n->integer);
        else if (ByteSize(type) == 4)
            StoreInteger<SInt32>(std::numeric_limits<SInt32>::max(), valuePtr);
        else if (ByteSize(type) == 2)
            StoreInteger<SInt16>(std::numeric_limits<SInt16>::max(), valuePtr);
        else
            StoreInteger<SInt8>(std::numeric_limits<SInt8>::max(), valuePtr);
        return false;
    }
    SInt64 value = n->integer;
    bool exact = true;
    // Doubles are truncated toward zero: 2.5 gives 2 with exact false. NaN becomes 0, which is
    // also inexact because 0 never equals NaN.
    if (n->is_float) {
        double r = n->real;
        if (std::isnan(r))
            r = 0;
        // The upper bound is the largest double below 2^63, so the SInt64 conversion stays in
        // range; out-of-range values clamp and then fail the exact test.
        r = std::clamp(r, -9.2233720368547758e18, 9.2233720368547748e18);
        value = SInt64(r);
        exact = double(value) == n->real;
    }
    bool fits;
    // Narrowing always writes a value; the result is false if the value was truncated or did not
    // fit, such as 70000 as SInt16.
    switch (ByteSize(type)) {
    case 1:
        fits = StoreInteger<SInt8>(value, valuePtr);
        break;
    case 2:
        fits = StoreInteger<SInt16>(value, valuePtr);
        break;
    case 4:
        fits = StoreInteger<SInt32>(value, valuePtr);
        break;
    default:
        fits = StoreInteger<SInt64>(value, valuePtr);
        break;
    }
    return exact && fits;
}

CFComparisonResult CFNumberCompare(CFNumberRef a, CFNumberRef b, void*)
{
    auto* x = Cast<OpaqueCFNumber>(a, kNumberTypeID);
    auto* y = Cast<OpaqueCFNumber>(b, kNumberTypeID);
    // Null or non-number operands compare equal.
    if (!x || !y)
        return kCFCompareEqualTo;
    // A flagged value exceeds every SInt64, so it is greater than any unflagged integer.
    if (!x->is_float && !y->is_float && x->above_signed != y->above_signed)
        return x->above_signed ? kCFCompareGreaterThan : kCFCompareLessThan;
    if (!x->is_float && !y->is_float && x->above_signed)
        return UInt64(x->integer) < UInt64(y->integer) ? kCFCompareLessThan
            : UInt64(x->integer) > UInt64(y->integer)  ? kCFCompareGreaterThan
                                                       : kCFCompareEqualTo;
    if (!x->is_float && !y->is_float)
        return x->integer < y->integer ? kCFCompareLessThan
            : x->integer > y->integer  ? kCFCompareGreaterThan
                                       : kCFCompareEqualTo;
    // With a float on either side, both become doubles; NaN is neither less nor greater, so it
    // compares equal to anything.
    double l = x->AsDouble(), r = y->AsDouble();
    return l < r ? kCFCompareLessThan : l > r ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Data.
struct OpaqueCFData : Object {
    OpaqueCFData(std::vector<UInt8> b, bool m) : Object(kDataTypeID), bytes(std::move(b)), mutable_(m) { }
    bool Equals(const Object& other) const override { return bytes == static_cast<const OpaqueCFData&>(other).bytes; }
    CFHashCode Hash() const override
    {
        // 64-bit FNV-1a over the bytes, consistent with Equals, which compares the byte vectors.
        CFHashCode hash = 14695981039346656037ull;
        for (UInt8 b : bytes)
            hash = (hash ^ b) * 1099511628211ull;
        return hash;
    }
    std::u16string Describe() const override
    {
        static const char digits[] = "0123456789abcdef";
        std::u16string text = u"<";
        for (size_t i = 0; i < bytes.size(); ++i) {
            // A space separates each group of four bytes: 01 02 03 04 05 prints as <01020304 05>.
            if (i && i % 4 == 0)
                text += u' ';
            text += char16_t(digits[bytes[i] >> 4]);
            text += char16_t(digits[bytes[i] & 15]);
        }
        return text + u">";
    }
    std::vector<UInt8> bytes;
    bool mutable_;
};

namespace {

OpaqueCFData* EditableData(CFMutableDataRef data)
{
    auto* d = CastMutable<OpaqueCFData>(data, kDataTypeID);
    // Immutable data yields null, which makes every mutator below a silent no-op on it.
    return d && d->mutable_ ? d : nullptr;
}

}

CFTypeID CFDataGetTypeID() { return kDataTypeID; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    // A null pointer is allowed only with length 0, which gives empty data.
    if (length < 0 || (!bytes && length > 0))
        return nullptr;
    return new OpaqueCFData(std::vector<UInt8>(bytes, bytes + length), false);
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef data)
{
    auto* d = Cast<OpaqueCFData>(data, kDataTypeID);
    return d ? new OpaqueCFData(d->bytes, false) : nullptr;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex)
{
    // The capacity argument is ignored, since the vector grows as needed.
    return new OpaqueCFData({}, true);
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef data)
{
    auto* d = Cast<OpaqueCFData>(data, kDataTypeID);
    // A null or non-data source gives an empty mutable object.
    return new OpaqueCFData(d ? d->bytes : std::vector<UInt8>(), true);
}

CFIndex CFDataGetLength(CFDataRef data)
{
    auto* d = Cast<OpaqueCFData>(data, kDataTypeID);
    return d ? CFIndex(d->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef data)
{
    auto* d = Cast<OpaqueCFData>(data, kDataTypeID);
    return d ? d->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef data)
{
    auto* d = EditableData(data);
    return d ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer)
{
    auto* d = Cast<OpaqueCFData>(data, kDataTypeID);
    // Any invalid argument, or a range past the end, copies nothing and leaves the buffer
    // untouched.
    if (!d || !buffer || range.location < 0 || range.length < 0
        || size_t(range.location + range.length) > d->bytes.size())
        return;
    std::memcpy(buffer, d->bytes.data() + range.location, size_t(range.length));
}

void CFDataSetLength(CFMutableDataRef data, CFIndex length)
{
    if (auto* d = EditableData(data); d && length >= 0)
        d->bytes.resize(size_t(length), 0);
}

void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length)
{
    if (auto* d = EditableData(data); d && bytes && length > 0)
        d->bytes.insert(d->bytes.end(), bytes, bytes + length);
}

void CFDataReplaceBytes(CFMutableDataRef data, CFRange range, const UInt8* newBytes, CFIndex newLength)
{
    auto* d = EditableData(data);
    if (!d || range.location < 0 || range.length < 0 || size_t(range.location + range.length) > d->bytes.size()
        || newLength < 0 || (!newBytes && newLength > 0))
        return;
    // The new bytes are copied before the erase, so newBytes may point into this object's own
    // bytes without being invalidated.
    std::vector<UInt8> replacement(newBytes, newBytes + newLength);
    d->bytes.erase(d->bytes.begin() + range.location, d->bytes.begin() + range.location + range.length);
    d->bytes.insert(d->bytes.begin() + range.location, replacement.begin(), replacement.end());
}

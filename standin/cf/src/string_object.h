#pragma once
// The string object and the text encodings behind it.

#include "type_ids.h"

#include <standin/cf/object.h>
#include <standin/cf/string.h>

#include <optional>
#include <string>
#include <string_view>

struct OpaqueCFString : standin::cf::Object {
    explicit OpaqueCFString(std::u16string value, bool is_mutable = false)
        : Object(standin::cf::kStringTypeID), text(std::move(value)), mutable_(is_mutable) { }

    bool Equals(const Object& other) const override;
    CFHashCode Hash() const override;
    std::u16string Describe() const override { return text; }

    std::u16string text;
    bool mutable_;
};

namespace standin::cf {

inline const OpaqueCFString* AsString(CFTypeRef ref) { return Cast<OpaqueCFString>(ref, kStringTypeID); }
inline OpaqueCFString* AsMutableString(CFTypeRef ref) { return CastMutable<OpaqueCFString>(ref, kStringTypeID); }
CFMutableStringRef NewString(std::u16string text, bool is_mutable = false);

// Strict decoding: null when the bytes are not valid in the encoding.
std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding);
// Encodes one UTF-16 text; a character without encoding becomes `loss_byte`, or fails the whole
// conversion when that is 0.
std::optional<std::string> Encode(std::u16string_view text, CFStringEncoding encoding, char loss_byte = 0);
std::u16string Utf16FromUtf8Lossy(std::string_view text);
bool IsKnownEncoding(CFStringEncoding encoding);

}

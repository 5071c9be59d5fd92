/*
 * Builds CF strings from printf-style formats whose format text is UTF-16. Format walks the format
 * one unit at a time and copies literal units as they are. For each % directive it rebuilds a
 * narrow printf directive from the flags, width, precision and length. Most conversions are passed
 * to snprintf through Print and the bytes are widened; %C, %s, %S and %@ instead build their
 * UTF-16 piece here and pad it with Pad. CFStringCreateWithFormatAndArguments works on a va_copy
 * of the caller's list, and both variadic entry points go through it; CFStringAppendFormat appends
 * the result and then releases it.
 */
#include "string_object.h"

#include <cstdio>
#include <string>

using namespace standin::cf;

namespace {

// Every snprintf result and every %s argument passes through here on its way into the UTF-16
// output.
std::u16string Widen(const std::string& bytes)
{
    return Utf16FromUtf8Lossy(bytes);
}

// Formats one value in two passes: the first snprintf call, with a null buffer, only measures, and
// the second writes into a buffer one byte longer to hold the terminator, which resize then drops.
// For directive "%5d" and 42 the size is 5 and the result is "   42". A negative size, which marks
// an encoding error, yields an empty string.
template <class T>
std::string Print(const std::string& directive, T value)
{
    int size = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (size < 0)
        return {};
    std::string out(size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), directive.c_str(), value);
    out.resize(size_t(size));
    return out;
}

// Pads with spaces to width: after the text when left is set by the '-' flag, and before it
// otherwise. A width of -1 or 0, or text already that long, leaves the text unchanged. For "ab"
// and width 4 the result is "  ab", or "ab  " when left is set.
std::u16string Pad(std::u16string text, int width, bool left)
{
    if (width > 0 && text.size() < size_t(width)) {
        std::u16string fill(size_t(width) - text.size(), u' ');
        text = left ? text + fill : fill + text;
    }
    return text;
}

std::u16string Format(std::u16string_view format, va_list args)
{
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char16_t c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // start marks the '%' so that an unfinished or unknown directive can be copied to the
        // output exactly as written.
        size_t start = i++;
        std::string directive = "%";
        bool left = false;
        // Each flag is copied into the narrow directive except the apostrophe, which is consumed
        // and dropped; '-' is also remembered for Pad.
        while (i < format.size() && std::u16string_view(u"-+ #0'").find(format[i]) != std::u16string_view::npos) {
            left |= format[i] == u'-';
            if (format[i] != u'\'')
                directive += char(format[i]);
            ++i;
        }
        int width = -1;
        // A '*' width is read from the argument list before the value and written into the
        // directive as digits, so snprintf never sees a star and needs no extra argument.
        if (i < format.size() && format[i] == u'*') {
            width = va_arg(args, int);
            directive += std::to_string(width);
            ++i;
        } else {
            int value = 0;
            bool any = false;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                value = value * 10 + (format[i] - u'0');
                directive += char(format[i++]);
                any = true;
            }
            // width stays -1 when no digits were given, which Pad treats as no padding.
            if (any)
                width = value;
        }
        int precision = -1;
        if (i < format.size() && format[i] == u'.') {
            directive += '.';
            ++i;
            if (i < format.size() && format[i] == u'*') {
                precision = va_arg(args, int);
                directive += std::to_string(precision);
                ++i;
            } else {
                // A '.' with no digits means precision 0, so "%.s" prints nothing of its string.
                precision = 0;
                while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                    precision = precision * 10 + (format[i] - u'0');
                    directive += char(format[i++]);
                }
            }
        }
        // Length modifiers are collected as written but not copied yet; each conversion below
        // picks the C length it passes on.
        std::string length;
        while (i < format.size() && std::u16string_view(u"hlqLzjt").find(format[i]) != std::u16string_view::npos)
            length += char(format[i++]);
        // A directive cut off by the end of the format is copied out as written, starting from its
        // '%'.
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char16_t conversion = format[i];
        switch (conversion) {
        case u'%':
            out += u'%';
            break;
        case u'd':
        case u'i':
        case u'o':
        case u'u':
        case u'x':
        case u'X': {
            const bool is_signed = conversion == u'd' || conversion == u'i';
            // q and j map to ll, z and t map to l, and h or hh pass through unchanged; any other
            // modifier, such as L on an integer, falls to plain int. The va_arg type is chosen
            // together with the length written into the directive, so both sides read the same
            // size.
            if (length == "ll" || length == "q" || length == "j") {
                directive += "ll";
                directive += char(conversion);
                out += Widen(is_signed ? Print(directive, va_arg(args, long long))
                                       : Print(directive, va_arg(args, unsigned long long)));
            } else if (length == "l" || length == "z" || length == "t") {
                directive += "l";
                directive += char(conversion);
                out += Widen(is_signed ? Print(directive, va_arg(args, long)) : Print(directive, va_arg(args, unsigned long)));
            } else {
                directive += length == "h" || length == "hh" ? length : "";
                directive += char(conversion);
                out += Widen(is_signed ? Print(directive, va_arg(args, int)) : Print(directive, va_arg(args, unsigned int)));
            }
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (length == "L") {
                directive += "L";
                directive += char(conversion);
                out += Widen(Print(directive, va_arg(args, long double)));
            } else {
                directive += char(conversion);
                out += Widen(Print(directive, va_arg(args, double)));
            }
            break;
        case u'c':
            directive += 'c';
            out += Widen(Print(directive, va_arg(args, int)));
            break;
        // %C takes the int as one UTF-16 unit and pads it here, so flags other than '-' and the
        // width have no effect.
        case u'C':
            out += Pad(std::u16string(1, char16_t(va_arg(args, int))), width, left);
            break;
        case u'p':
            directive += 'p';
            out += Widen(Print(directive, va_arg(args, void*)));
            break;
        // A null pointer prints "(null)". Precision counts UTF-16 units after widening, not bytes,
        // so "héllo" with %.2s gives "hé".
        case u's': {
            const char* text = va_arg(args, const char*);
            std::u16string piece = text ? Widen(text) : u"(null)";
            if (precision >= 0 && piece.size() > size_t(precision))
                piece.resize(size_t(precision));
            out += Pad(piece, width, left);
            break;
        }
        case u'S': {
            // The argument is read as a UniChar pointer and reinterpreted as char16_t; it is read
            // up to its zero terminator.
            auto* text = reinterpret_cast<const char16_t*>(va_arg(args, const UniChar*));
            std::u16string piece = text ? std::u16string(text) : u"(null)";
            if (precision >= 0 && piece.size() > size_t(precision))
                piece.resize(size_t(precision));
            out += Pad(piece, width, left);
            break;
        }
        // %@ uses the object's Describe text, so a string prints its own text and a URL prints its
        // text followed by its base; null prints "(null)".
        case u'@': {
            CFTypeRef object = va_arg(args, CFTypeRef);
            std::u16string piece = object ? Object::From(object)->Describe() : u"(null)";
            out += Pad(piece, width, left);
            break;
        }
        // An unknown conversion is copied out together with its whole directive and consumes no
        // argument.
        default:
            out.append(format.substr(start, i - start + 1));
            break;
        }
    }
    return out;
}

}

// The allocator and format options are ignored, and a format that is not a string yields null.
// Formatting runs on a va_copy, so the va_arg calls inside Format do not advance the caller's
// list.
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format, va_list arguments)
{
    auto* f = AsString(format);
    if (!f)
        return nullptr;
    va_list copy;
    va_copy(copy, arguments);
    std::u16string text = Format(f->text, copy);
    va_end(copy);
    return NewString(std::move(text));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions, CFStringRef format, ...)
{
    va_list args;
    va_start(args, format);
    CFStringRef result = CFStringCreateWithFormatAndArguments(allocator, formatOptions, format, args);
    va_end(args);
    return result;
}

// Nothing is appended when the format is not a string. The temporary piece is released after
// CFStringAppend.
void CFStringAppendFormat(CFMutableStringRef string, CFDictionaryRef formatOptions, CFStringRef format, ...)
{
    va_list args;
    va_start(args, format);
    CFStringRef piece = CFStringCreateWithFormatAndArguments(nullptr, formatOptions, format, args);
    va_end(args);
    if (piece) {
        CFStringAppend(string, piece);
        CFRelease(piece);
    }
}

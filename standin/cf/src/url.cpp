/*
 * Implements URL objects that keep their text exactly as given, in UTF-16, together with an
 * optional base URL that they retain. Most queries and derived URLs start from AbsoluteText, which
 * resolves the text against the chain of bases; Split then cuts the result into scheme, authority,
 * path and the query-and-fragment rest. Path edits build a new URL with no base through WithPath.
 * File-system paths are made absolute against the working directory and percent-escaped on the way
 * in, and unescaped on the way out. The resource functions read and write whole files at the URL's
 * POSIX path.
 */
#include "string_object.h"

#include <standin/cf/url.h>
#include <standin/core/read_file.h>
#include <standin/core/replace_file.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace standin::cf;

// A URL keeps its text and, for a relative one, its base.
struct OpaqueCFURL : Object {
    // The base is retained for the URL's whole life. The text is also kept as a CF string so that
    // CFURLGetString can hand it out without making one; the destructor releases both.
    OpaqueCFURL(std::u16string t, CFURLRef b) : Object(kURLTypeID), text(std::move(t)), base(b)
    {
        if (base)
            CFRetain(base);
        string = NewString(text);
    }
    ~OpaqueCFURL() override
    {
        CFRelease(string);
        if (base)
            CFRelease(base);
    }
    // Compares the text as given and the bases, not the resolved text.
    bool Equals(const Object& other) const override
    {
        auto& o = static_cast<const OpaqueCFURL&>(other);
        return text == o.text && CFEqual(base, o.base);
    }
    // Hashes only the text string; URLs that are equal under Equals have equal text, so their
    // hashes agree.
    CFHashCode Hash() const override { return CFHash(string); }
    // A relative URL describes itself as its text, then " -- ", then its base's description,
    // recursing down the chain of bases.
    std::u16string Describe() const override
    {
        if (!base)
            return text;
        return text + u" -- " + Object::From(base)->Describe();
    }

    std::u16string text;
    CFURLRef base;
    CFStringRef string;
};

namespace {

const OpaqueCFURL* AsURL(CFURLRef url) { return Cast<OpaqueCFURL>(url, kURLTypeID); }

// Unreserved and sub-delimiter characters, plus '/', ':' and '@', pass through EscapePath
// unchanged. strchr also matches the terminating zero, which is why EscapePath rules out byte 0
// before calling this.
bool IsUnreservedPathChar(unsigned char c)
{
    return std::isalnum(c) || std::strchr("-._~/!$&'()*+,;=:@", c);
}

// Every other byte, including each byte of a UTF-8 sequence, becomes %XX in upper-case hex, so "/a
// b" gives "/a%20b".
std::string EscapePath(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c < 0x80 && c && IsUnreservedPathChar(c)) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes resolved to bytes; false for a broken escape.
bool Unescape(const std::string& text, std::string& out, const std::string& keep_escaped = {})
{
    // Each %XX becomes its byte, unless that byte is in keep_escaped, in which case the three
    // characters are copied unchanged. A '%' without two hex digits after it fails the whole text,
    // leaving out partly filled. With keep_escaped "/", "a%2Fb%20c" gives "a%2Fb c".
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int hi = Hex(text[i + 1]), lo = Hex(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        char c = char(hi * 16 + lo);
        if (keep_escaped.find(c) != std::string::npos)
            out.append(text, i, 3);
        else
            out += c;
        i += 2;
    }
    return true;
}

// Accepts only printable ASCII outside the listed characters, and every '%' must start a full
// two-hex-digit escape; the empty text is valid.
bool IsValidURLText(const std::string& text)
{
    if (text.empty())
        return true;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c))
            return false;
        if (c == '%' && (i + 2 >= text.size() || Hex(text[i + 1]) < 0 || Hex(text[i + 2]) < 0))
            return false;
    }
    return true;
}

struct Parts {
    std::string scheme;
    bool has_authority = false;
    std::string authority;
    std::string path;
    std::string rest; // "?query" and "#fragment"
};

Parts Split(const std::string& text)
{
    Parts parts;
    size_t i = 0;
    size_t colon = text.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(UInt8(text[0]))) {
        bool ok = true;
        for (size_t k = 0; k < colon; ++k)
            ok &= std::isalnum(UInt8(text[k])) || text[k] == '+' || text[k] == '-' || text[k] == '.';
        if (ok) {
            parts.scheme = text.substr(0, colon);
            i = colon + 1;
        }
    }
    if (text.compare(i, 2, "//") == 0) {
        parts.has_authority = true;
        size_t end = text.find_first_of("/?#", i + 2);
        if (end == std::string::npos)
            end = text.size();
        parts.authority = text.substr(i + 2, end - i - 2);
        i = end;
    }
    size_t end = text.find_first_of("?#", i);
    if (end == std::string::npos)
        end = text.size();
    parts.path = text.substr(i, end - i);
    parts.rest = text.substr(end);
    return parts;
}

// Walks the slash-separated segments, dropping empty and "." segments and letting ".." remove the
// previous kept segment, with nothing removed above the root. When something is kept, a slash is
// appended if the path ended in "/", "." or "..". So "/a/b/../c/./" gives "/a/c/", and "a/.."
// gives "" because nothing is left.
std::string RemoveDotSegments(const std::string& path)
{
    std::vector<std::string> out;
    size_t i = 0;
    bool absolute = !path.empty() && path[0] == '/';
    bool trailing = false;
    while (i <= path.size()) {
        size_t next = path.find('/', i);
        if (next == std::string::npos)
            next = path.size();
        std::string segment = path.substr(i, next - i);
        trailing = false;
        if (segment == "..") {
            if (!out.empty())
                out.pop_back();
            trailing = true;
        } else if (segment == ".") {
            trailing = true;
        } else if (!segment.empty() || next == path.size()) {
            if (!segment.empty())
                out.push_back(segment);
        }
        i = next + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k)
        result += out[k] + (k + 1 < out.size() ? "/" : "");
    if ((trailing || (!path.empty() && path.back() == '/')) && !out.empty())
        result += '/';
    return result;
}

std::string Resolve(const std::string& relative, const std::string& base)
{
    Parts r = Split(relative);
    if (!r.scheme.empty())
        return relative;
    Parts b = Split(base);
    std::string prefix = b.scheme.empty() ? "" : b.scheme + ":";
    if (r.has_authority)
        return prefix + relative;
    if (b.has_authority)
        prefix += "//" + b.authority;
    if (relative.empty())
        return base;
    if (!r.path.empty() && r.path[0] == '/')
        return prefix + RemoveDotSegments(r.path) + r.rest;
    std::string dir = b.path.substr(0, b.path.rfind('/') + 1);
    if (dir.empty() && b.has_authority)
        dir = '/';
    return prefix + RemoveDotSegments(dir + r.path) + r.rest;
}

// Resolves recursively, so each base is first made absolute against its own base.
std::string AbsoluteText(const OpaqueCFURL* url)
{
    std::string text = Utf8FromUtf16(url->text);
    if (!url->base)
        return text;
    return Resolve(text, AbsoluteText(AsURL(url->base)));
}

CFURLRef NewURL(const std::string& text, CFURLRef base)
{
    return new OpaqueCFURL(Utf16FromUtf8Lossy(text), base);
}

// The unescaped path of the absolute URL.
bool PathOf(const OpaqueCFURL* url, std::string& path)
{
    return Unescape(Split(AbsoluteText(url)).path, path);
}

// Keeps the scheme, authority, query and fragment of url's absolute text and swaps in new_path,
// which is used as already escaped; the result has no base.
CFURLRef WithPath(const OpaqueCFURL* url, const std::string& new_path)
{
    Parts p = Split(AbsoluteText(url));
    std::string text = p.scheme.empty() ? "" : p.scheme + ":";
    if (p.has_authority)
        text += "//" + p.authority;
    text += new_path + p.rest;
    return NewURL(text, nullptr);
}

// Splits the escaped path into parent ("/a/") and last component ("b" or "b/").
void SplitLast(const std::string& path, std::string& parent, std::string& last)
{
    // A single trailing slash marks a directory and stays on last, and "/" alone is not trimmed.
    // "/a/b/" gives "/a/" and "b/", while "b" gives "" and "b".
    std::string trimmed = path;
    bool dir = trimmed.size() > 1 && trimmed.back() == '/';
    if (dir)
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    parent = slash == std::string::npos ? "" : trimmed.substr(0, slash + 1);
    last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (dir)
        last += '/';
}

}

namespace standin::cf {

// Returns an empty string when the URL yields no path, which the callers below treat as failure.
std::string PosixPath(CFURLRef url)
{
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    std::string result = ToUtf8(path);
    if (path)
        CFRelease(path);
    return result;
}

CFURLRef CreateFileURL(const std::string& posix_path, bool is_directory)
{
    CFStringRef path = CreateStringUtf8(posix_path);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, is_directory);
    CFRelease(path);
    return url;
}


}

CFTypeID CFURLGetTypeID() { return kURLTypeID; }

// Text with non-ASCII characters, or characters IsValidURLText refuses, is rejected rather than
// escaped. A base that is not a URL is dropped.
CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef string, CFURLRef base)
{
    auto* s = AsString(string);
    if (!s)
        return nullptr;
    auto ascii = Encode(s->text, kCFStringEncodingASCII);
    if (!ascii || !IsValidURLText(*ascii))
        return nullptr;
    return NewURL(*ascii, AsURL(base) ? base : nullptr);
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length, CFStringEncoding encoding,
    CFURLRef base)
{
    CFStringRef string = CFStringCreateWithBytes(allocator, bytes, length, encoding, false);
    if (!string)
        return nullptr;
    CFURLRef url = CFURLCreateWithString(allocator, string, base);
    CFRelease(string);
    return url;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean isDirectory)
{
    auto* s = AsString(path);
    if (!s || style != kCFURLPOSIXPathStyle)
        return nullptr;
    std::string p = Utf8FromUtf16(s->text);
    // An empty path yields no URL, rather than the working directory.
    if (p.empty())
        return nullptr;
    if (p[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return nullptr;
        p = std::string(cwd) + "/" + p;
    }
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (isDirectory && p != "/")
        p += '/';
    return NewURL("file://" + EscapePath(p), nullptr);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex length,
    Boolean isDirectory)
{
    if (!buffer || length <= 0)
        return nullptr;
    CFStringRef path = CreateStringUtf8(std::string_view(reinterpret_cast<const char*>(buffer), size_t(length)));
    CFURLRef url = CFURLCreateWithFileSystemPath(allocator, path, kCFURLPOSIXPathStyle, isDirectory);
    CFRelease(path);
    return url;
}

// A URL with no base is its own absolute form and is returned retained; any other URL is resolved
// into a new URL with no base.
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url)
{
    auto* u = AsURL(url);
    if (!u)
        return nullptr;
    if (!u->base) {
        CFRetain(url);
        return url;
    }
    return NewURL(AbsoluteText(u), nullptr);
}

CFURLRef CFURLGetBaseURL(CFURLRef url)
{
    auto* u = AsURL(url);
    return u ? u->base : nullptr;
}

CFStringRef CFURLGetString(CFURLRef url)
{
    auto* u = AsURL(url);
    return u ? u->string : nullptr;
}

// The path comes from the absolute URL, is unescaped, and loses its trailing slashes except for a
// lone "/"; a broken escape gives null.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style)
{
    auto* u = AsURL(url);
    std::string path;
    if (!u || style != kCFURLPOSIXPathStyle || !PathOf(u, path))
        return nullptr;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return CreateStringUtf8(path);
}

// The buffer needs room for the path plus its terminating zero; an empty path or a buffer that is
// too small writes nothing.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    std::string path = PosixPath(url);
    if (path.empty() || !buffer || CFIndex(path.size()) + 1 > maxBufLen)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

CFStringRef CFURLCopyScheme(CFURLRef url)
{
    auto* u = AsURL(url);
    if (!u)
        return nullptr;
    Parts p = Split(AbsoluteText(u));
    return p.scheme.empty() ? nullptr : CreateStringUtf8(p.scheme);
}

CFStringRef CFURLCopyNetLocation(CFURLRef url)
{
    auto* u = AsURL(url);
    if (!u)
        return nullptr;
    Parts p = Split(AbsoluteText(u));
    return p.has_authority && !p.authority.empty() ? CreateStringUtf8(p.authority) : nullptr;
}

// Unlike the other queries, this reads the URL's own text rather than the resolved one, and leaves
// escapes in place.
CFStringRef CFURLCopyPath(CFURLRef url)
{
    auto* u = AsURL(url);
    return u ? CreateStringUtf8(Split(Utf8FromUtf16(u->text)).path) : nullptr;
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    auto* u = AsURL(url);
    if (!u)
        return false;
    std::string path = Split(AbsoluteText(u)).path;
    return !path.empty() && path.back() == '/';
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    auto* u = AsURL(url);
    std::string path;
    if (!u || !PathOf(u, path))
        return nullptr;
    if (path == "/")
        return CreateStringUtf8("/");
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return CreateStringUtf8(path.substr(path.rfind('/') + 1));
}

// The extension is whatever follows the last '.', so "a.tar.gz" gives "gz". When the last dot is
// the name's first or last character, or there is no dot, the result is null, so ".profile" has no
// extension.
CFStringRef CFURLCopyPathExtension(CFURLRef url)
{
    CFStringRef last = CFURLCopyLastPathComponent(url);
    std::string name = ToUtf8(last);
    if (last)
        CFRelease(last);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return nullptr;
    return CreateStringUtf8(name.substr(dot + 1));
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component, Boolean isDirectory)
{
    auto* u = AsURL(url);
    auto* c = AsString(component);
    if (!u || !c)
        return nullptr;
    std::string path = Split(AbsoluteText(u)).path;
    if (path.empty() || path.back() != '/')
        path += '/';
    std::string piece = Utf8FromUtf16(c->text);
    while (!piece.empty() && piece.front() == '/')
        piece.erase(0, 1);
    path += EscapePath(piece);
    if (isDirectory && path.back() != '/')
        path += '/';
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    auto* u = AsURL(url);
    if (!u)
        return nullptr;
    std::string parent, last;
    SplitLast(Split(AbsoluteText(u)).path, parent, last);
    if (parent.empty())
        parent = '/';
    return WithPath(u, parent);
}

// The extension goes before any trailing directory slash, so "/a/b/" with "txt" gives "/a/b.txt/".
// A path with no last component, such as "/", yields null.
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension)
{
    auto* u = AsURL(url);
    auto* e = AsString(extension);
    if (!u || !e)
        return nullptr;
    std::string parent, last;
    SplitLast(Split(AbsoluteText(u)).path, parent, last);
    bool dir = !last.empty() && last.back() == '/';
    if (dir)
        last.pop_back();
    if (last.empty())
        return nullptr;
    return WithPath(u, parent + last + "." + EscapePath(Utf8FromUtf16(e->text)) + (dir ? "/" : ""));
}

// Cuts at the last dot unless that dot is the first character, and keeps a directory's trailing
// slash, so "/a/b.tar.gz" gives "/a/b.tar".
CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url)
{
    auto* u = AsURL(url);
    if (!u)
        return nullptr;
    std::string parent, last;
    SplitLast(Split(AbsoluteText(u)).path, parent, last);
    bool dir = !last.empty() && last.back() == '/';
    if (dir)
        last.pop_back();
    size_t dot = last.rfind('.');
    if (dot != std::string::npos && dot > 0)
        last.resize(dot);
    return WithPath(u, parent + last + (dir ? "/" : ""));
}

// The text is encoded first and then each byte is judged. Printable ASCII outside the listed set
// passes. The first extra list can let other ASCII through, and the second forces escaping and
// wins over the first. Bytes of 0x80 and above are always escaped, and a character that cannot be
// encoded fails the whole call.
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef string,
    CFStringRef charactersToLeaveUnescaped, CFStringRef legalURLCharactersToBeEscaped, CFStringEncoding encoding)
{
    auto* s = AsString(string);
    if (!s)
        return nullptr;
    auto bytes = Encode(s->text, encoding);
    if (!bytes)
        return nullptr;
    std::u16string leave = Characters(charactersToLeaveUnescaped);
    std::u16string escape = Characters(legalURLCharactersToBeEscaped);
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : *bytes) {
        bool legal = c > 0x20 && c < 0x7F && !std::strchr("\"%<>\\^`{|}#[]", c);
        if (c < 0x80 && leave.find(char16_t(c)) != std::u16string::npos)
            legal = true;
        if (c < 0x80 && escape.find(char16_t(c)) != std::u16string::npos)
            legal = false;
        if (legal) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return CreateStringUtf8(out);
}

// Escapes are resolved on the UTF-8 form, leaving in place any escape whose byte is listed in
// charactersToLeaveEscaped. The resulting bytes must then decode strictly in encoding, or the
// result is null.
CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef, CFStringRef string,
    CFStringRef charactersToLeaveEscaped, CFStringEncoding encoding)
{
    auto* s = AsString(string);
    if (!s)
        return nullptr;
    auto text = Encode(s->text, kCFStringEncodingUTF8);
    std::string keep = ToUtf8(charactersToLeaveEscaped);
    std::string bytes;
    if (!text || !Unescape(*text, bytes, keep))
        return nullptr;
    auto decoded = Decode(bytes, encoding);
    return decoded ? NewString(std::move(*decoded)) : nullptr;
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef string,
    CFStringRef charactersToLeaveEscaped)
{
    return CFURLCreateStringByReplacingPercentEscapesUsingEncoding(allocator, string, charactersToLeaveEscaped,
        kCFStringEncodingUTF8);
}

// The output data is cleared first, so it is null after any failure. A missing URL path, or a
// missing or failed read, maps to the not-found code; other failed reads map to the unknown code.
// Reads are capped at kMostPictureBytes.
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url, CFDataRef* data, CFDictionaryRef*,
    CFArrayRef, SInt32* errorCode)
{
    if (data)
        *data = nullptr;
    const std::string path = PosixPath(url);
    // Read as every user file is: a named pipe in the file's place cannot hold the caller up.
    const standin::FileRead read = path.empty() ? standin::FileRead {} : standin::ReadUserFile(path, standin::kMostPictureBytes);
    if (!read.ok()) {
        const bool missing = path.empty() || read.status == standin::FileRead::Status::kMissing
            || read.status == standin::FileRead::Status::kFailed;
        if (errorCode)
            *errorCode = missing ? -10 : -12; // kCFURLResourceNotFoundError, kCFURLUnknownError
        return false;
    }
    if (data)
        *data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(read.bytes.data()), CFIndex(read.bytes.size()));
    if (errorCode)
        *errorCode = 0;
    return true;
}

// The whole data replaces the file's content through ReplaceFileContent. Properties are ignored,
// and every failure reports -12.
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef data, CFDictionaryRef, SInt32* errorCode)
{
    std::string path = PosixPath(url);
    bool ok = !path.empty() && data
        && standin::ReplaceFileContent(path,
            std::string_view(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data))));
    if (errorCode)
        *errorCode = ok ? 0 : -12;
    return ok;
}

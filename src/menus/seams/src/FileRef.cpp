/*
 * Implements FileRef on std::filesystem and the UTF-8 conversions and name check it needs. The
 * queries take an error_code, so a failing lookup reads as false instead of throwing. Names become
 * UTF-8 path components on the way in and are decoded again by Name. Equality compares real files
 * when both exist and lexically normalised paths otherwise.
 */
#include "menus/seams/FileRef.h"

#include <system_error>

namespace orbimenu {

namespace fs = std::filesystem;

FileRef::FileRef(const FileRef& folder, const std::wstring& name)
{
    // A child of an invalid folder is itself invalid.
    if (folder.IsValid())
        mPath = folder.mPath / ToUtf8(name);
}

bool FileRef::Exists() const
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling symbolic link still exists.
    return IsValid() && fs::exists(fs::symlink_status(mPath, ec));
}

bool FileRef::IsFolder() const
{
    std::error_code ec;
    return IsValid() && fs::is_directory(mPath, ec);
}

bool FileRef::IsPlainFile() const
{
    std::error_code ec;
    return IsValid() && fs::is_regular_file(mPath, ec);
}

std::wstring FileRef::Name() const
{
    return FromUtf8(mPath.filename().string());
}

FileRef FileRef::Parent() const
{
    return IsValid() ? FileRef(mPath.parent_path()) : FileRef();
}

bool FileRef::operator==(const FileRef& other) const
{
    // Two invalid references are equal; a valid one never equals an invalid one.
    if (!IsValid() || !other.IsValid())
        return IsValid() == other.IsValid();
    std::error_code ec;
    // When both items exist, equivalent finds the same file reached through different paths.
    if (fs::exists(mPath, ec) && fs::exists(other.mPath, ec))
        return fs::equivalent(mPath, other.mPath, ec);
    // Otherwise the paths are compared as text after normalisation, so "a/./b" equals "a/b".
    return mPath.lexically_normal() == other.mPath.lexically_normal();
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = char32_t(w);
        // Surrogate halves and values past U+10FFFF cannot be encoded and become U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte decides the length: 110xxxxx has one continuation byte, 1110xxxx two and
        // 11110xxx three; a stray continuation byte or 0xF8 and above gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A sequence that would run past the end is replaced by U+FFFD, and the loop moves on by a
        // single byte.
        if (extra < 0 || i + std::size_t(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // After a bad continuation byte only the lead byte is consumed, so the following byte is
        // decoded again as a possible lead.
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(wchar_t(c));
        i += std::size_t(extra) + 1;
    }
    return out;
}

bool IsSingleComponentName(const std::wstring& name)
{
    // "." and ".." are refused because, as a child name, they would step to the same folder or to
    // its parent.
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\0')
            return false;
    return true;
}

}

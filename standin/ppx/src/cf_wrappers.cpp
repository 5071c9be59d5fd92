/*
 * Implements the CFString, CFURL and CFBundle members that create or copy Core Foundation objects.
 * Results of Create and Copy calls are wrapped with retain_No, so the wrapper adopts the reference
 * it was handed; the Get result in GetIdentifier is wrapped with retain_Yes instead. Members that
 * go through UseRef throw RuntimeError 'cfnr' on a null wrapper, while GetLength and GetUTF8 read
 * m_ref directly.
 */
#include <standin/ppx/cf_wrappers.h>

namespace PPx {

// Built from zero characters, so the result is a real empty string, not null: IsEmpty is true and
// UseRef does not throw.
CFString::CFString() : CFWrapper(CFStringCreateWithCharacters(nullptr, nullptr, 0), retain_No) { }

// A null pointer gives a null wrapper instead of calling CFStringCreateWithCString.
CFString::CFString(const char* text, CFStringEncoding encoding)
    : CFWrapper(text ? CFStringCreateWithCString(nullptr, text, encoding) : nullptr, retain_No)
{
}

// Uses the byte count, so embedded NUL bytes are kept, unlike the const char* constructor, which
// stops at the first one.
CFString::CFString(const std::string& text, CFStringEncoding encoding)
    : CFWrapper(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                    encoding, false),
        retain_No)
{
}

CFString::CFString(const UniChar* chars, CFIndex length)
    : CFWrapper(CFStringCreateWithCharacters(nullptr, chars, length), retain_No)
{
}

CFString::CFString(ConstStringPtr pascal, CFStringEncoding encoding)
    : CFWrapper(CFStringCreateWithPascalString(nullptr, pascal, encoding), retain_No)
{
}

CFIndex CFString::GetLength() const
{
    return m_ref ? CFStringGetLength(m_ref) : 0;
}

std::string CFString::GetUTF8() const
{
    return standin::cf::ToUtf8(m_ref);
}

CFComparisonResult CFString::Compare(CFStringRef other, CFStringCompareFlags options) const
{
    return CFStringCompare(UseRef(), other, options);
}

bool CFString::operator==(const CFString& other) const
{
    return CFEqual(m_ref, other.m_ref);
}

CFString& CFString::Append(CFStringRef tail)
{
    // Builds a mutable copy, appends to it and adopts it, releasing this wrapper's old string;
    // another wrapper that shared the old reference keeps the old text.
    CFMutableStringRef joined = CFStringCreateMutableCopy(nullptr, 0, UseRef());
    CFStringAppend(joined, tail);
    Adopt(joined);
    return *this;
}

CFURL::CFURL(CFStringRef posixPath, bool isDirectory)
    : CFWrapper(CFURLCreateWithFileSystemPath(nullptr, posixPath, kCFURLPOSIXPathStyle, isDirectory), retain_No)
{
}

CFString CFURL::GetPOSIXPath() const
{
    return CFString(CFURLCopyFileSystemPath(UseRef(), kCFURLPOSIXPathStyle), retain_No);
}

CFBundle::CFBundle(CFURLRef url) : CFWrapper(url ? CFBundleCreate(nullptr, url) : nullptr, retain_No) { }

CFString CFBundle::GetIdentifier() const
{
    // CFBundleGetIdentifier follows the get rule, so the wrapper takes its own retain.
    return CFString(CFBundleGetIdentifier(UseRef()), retain_Yes);
}

CFURL CFBundle::GetBundleURL() const
{
    return CFURL(CFBundleCopyBundleURL(UseRef()), retain_No);
}

CFURL CFBundle::CopyResourceURL(CFStringRef name, CFStringRef type, CFStringRef subFolder) const
{
    return CFURL(CFBundleCopyResourceURL(UseRef(), name, type, subFolder), retain_No);
}

CFURL CFBundle::CopyExecutableURL() const
{
    return CFURL(CFBundleCopyExecutableURL(UseRef()), retain_No);
}

CFString CFBundle::CopyLocalizedString(CFStringRef key, CFStringRef defaultValue, CFStringRef table) const
{
    return CFString(CFBundleCopyLocalizedString(UseRef(), key, defaultValue, table), retain_No);
}

CFTypeRef CFBundle::GetValueForInfoKey(CFStringRef key) const
{
    return CFBundleGetValueForInfoDictionaryKey(UseRef(), key);
}

}

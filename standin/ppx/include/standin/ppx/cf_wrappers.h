#pragma once
// Owning wrappers over Core Foundation references. A wrapper may hold null; using a null wrapper's
// reference throws RuntimeError 'cfnr' "Nil CF reference".

#include <standin/cf.h>
#include <standin/ppx/exceptions.h>

#include <string>
#include <utility>

namespace PPx {

enum RetainPolicy { retain_No = 0, retain_Yes = 1 };

template <class Ref>
class CFWrapper {
public:
    CFWrapper() = default;
    // Takes the reference; with retain_Yes it retains it first (get rule), otherwise it adopts an owned one.
    CFWrapper(Ref ref, RetainPolicy policy) : m_ref(ref)
    {
        if (m_ref && policy == retain_Yes)
            CFRetain(m_ref);
    }
    CFWrapper(const CFWrapper& other) : m_ref(other.m_ref)
    {
        if (m_ref)
            CFRetain(m_ref);
    }
    CFWrapper(CFWrapper&& other) noexcept : m_ref(std::exchange(other.m_ref, nullptr)) { }
    CFWrapper& operator=(CFWrapper other) noexcept
    {
        std::swap(m_ref, other.m_ref);
        return *this;
    }
    ~CFWrapper()
    {
        if (m_ref)
            CFRelease(m_ref);
    }

    bool IsValid() const { return m_ref != nullptr; }
    Ref Get() const { return m_ref; }
    Ref UseRef() const
    {
        ThrowIfNilCF(m_ref);
        return m_ref;
    }
    // Hands the reference to the caller, who owns it then.
    Ref Detach() { return std::exchange(m_ref, nullptr); }
    void Adopt(Ref ref)
    {
        if (m_ref)
            CFRelease(m_ref);
        m_ref = ref;
    }
    void Reset() { Adopt(nullptr); }

protected:
    Ref m_ref = nullptr;
};

class CFString : public CFWrapper<CFStringRef> {
public:
    // An empty string.
    CFString();
    CFString(CFStringRef ref, RetainPolicy policy) : CFWrapper(ref, policy) { }
    CFString(const char* text, CFStringEncoding encoding = kCFStringEncodingUTF8);
    CFString(const std::string& text, CFStringEncoding encoding = kCFStringEncodingUTF8);
    CFString(const UniChar* chars, CFIndex length);
    CFString(ConstStringPtr pascal, CFStringEncoding encoding);

    CFIndex GetLength() const;
    // The text in UTF-8 (empty for null).
    std::string GetUTF8() const;
    bool IsEmpty() const { return GetLength() == 0; }
    CFComparisonResult Compare(CFStringRef other, CFStringCompareFlags options = 0) const;
    bool operator==(const CFString& other) const;
    bool operator!=(const CFString& other) const { return !(*this == other); }
    CFString& Append(CFStringRef tail);
};

class CFURL : public CFWrapper<CFURLRef> {
public:
    CFURL() = default;
    CFURL(CFURLRef ref, RetainPolicy policy) : CFWrapper(ref, policy) { }
    // A file URL for a POSIX path.
    CFURL(CFStringRef posixPath, bool isDirectory);
    CFString GetPOSIXPath() const;
};

class CFArray : public CFWrapper<CFArrayRef> {
public:
    CFArray() = default;
    CFArray(CFArrayRef ref, RetainPolicy policy) : CFWrapper(ref, policy) { }
    CFIndex GetCount() const { return m_ref ? CFArrayGetCount(m_ref) : 0; }
    const void* GetValueAt(CFIndex index) const { return CFArrayGetValueAtIndex(UseRef(), index); }
};

class CFDictionary : public CFWrapper<CFDictionaryRef> {
public:
    CFDictionary() = default;
    CFDictionary(CFDictionaryRef ref, RetainPolicy policy) : CFWrapper(ref, policy) { }
    const void* GetValue(const void* key) const { return CFDictionaryGetValue(UseRef(), key); }
};

// A set of CF values; the mutable form is made with the given callbacks and grows with AddValue.
class CFSet : public CFWrapper<CFSetRef> {
public:
    CFSet() = default;
    CFSet(CFSetRef ref, RetainPolicy policy) : CFWrapper(ref, policy) { }
    explicit CFSet(const CFSetCallBacks* callbacks)
        : CFWrapper(CFSetCreateMutable(nullptr, 0, callbacks), retain_No) { }
    CFIndex GetCount() const { return m_ref ? CFSetGetCount(m_ref) : 0; }
    // False for an empty wrapper.
    bool ContainsValue(const void* value) const { return m_ref && CFSetContainsValue(m_ref, value); }
    // Only on a set made mutable.
    void AddValue(const void* value) { CFSetAddValue(const_cast<CFMutableSetRef>(UseRef()), value); }
};

class CFBundle : public CFWrapper<CFBundleRef> {
public:
    CFBundle() = default;
    CFBundle(CFBundleRef ref, RetainPolicy policy) : CFWrapper(ref, policy) { }
    // Opens the bundle at a URL (null when there is none).
    explicit CFBundle(CFURLRef url);

    CFString GetIdentifier() const;
    CFURL GetBundleURL() const;
    CFURL CopyResourceURL(CFStringRef name, CFStringRef type = nullptr, CFStringRef subFolder = nullptr) const;
    CFURL CopyExecutableURL() const;
    CFString CopyLocalizedString(CFStringRef key, CFStringRef defaultValue, CFStringRef table = nullptr) const;
    CFTypeRef GetValueForInfoKey(CFStringRef key) const;
};

}

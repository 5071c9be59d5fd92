/*
 * Each holder class comes from one macro that pairs a reference type with its Core Foundation
 * type-ID function. The generated constructors and assignments first store the reference through
 * CFObject, then call ValidateCFType, which releases the reference and leaves the holder null when
 * the type ID differs. Ownership passes in without a retain, so callers hand over a reference they
 * own. The untyped constructor and assignment take dictionary or array values directly, so a
 * mismatch there ends as a null holder rather than a mistyped one.
 */
#pragma once
// Owning holders for Core Foundation and Core Graphics references that check, when they take a
// reference, that it is of their type; a reference of another type is released at once.

#include "RefCountUtils.h"

#include <standin/cf.h>
#include <standin/graphics.h>

#include <cstddef>

namespace CFUtils {

// Adds the type check to the plain holder; the macro classes below supply the expected type ID.
template <class T>
class CFObject : public RefCountUtils::Reference<T> {
public:
    CFObject() = default;
    CFObject(T reference) : RefCountUtils::Reference<T>(reference) { }

    // Releases the previous reference unless it is the same pointer, then takes the new one as it
    // is; no type check happens at this level.
    CFObject& operator=(T reference)
    {
        RefCountUtils::Reference<T>::operator=(reference);
        return *this;
    }

    // Checks `reference`, or the held one when it is null: null and the expected type pass;
    // otherwise the held reference is released and the holder holds null.
    bool ValidateCFType(CFTypeID expected, CFTypeRef reference = nullptr)
    {
        // When both are null the check passes, so an empty holder counts as valid for any type.
        CFTypeRef checked = reference ? reference : static_cast<CFTypeRef>(this->_reference);
        if (!checked || CFGetTypeID(checked) == expected)
            return true;
        // The held reference is released even when the mismatching one came in through
        // `reference`, so callers pass the one they have just stored.
        RefCountUtils::Release(this->_reference);
        this->_reference = nullptr;
        return false;
    }

    // Only a cast: the type ID is not looked at, so the result is data only when the holder holds
    // data.
    CFDataRef AsDataRef() const { return static_cast<CFDataRef>(static_cast<CFTypeRef>(this->_reference)); }
    CFTypeRef AsTypeRef() const { return static_cast<CFTypeRef>(this->_reference); }
};

// The one-argument ValidateCFType declared here hides the base's two-argument form, so calls in
// these classes always use TypeIDFunction. The std::nullptr_t overloads keep a bare nullptr from
// being ambiguous between RefType and const void*. Example: CFString s(someArray) converts the
// array to const void*, stores it, finds that the array's type ID is not the string's, releases
// the array and leaves s null.
#define CFUTILS_TYPED_HOLDER(Holder, RefType, TypeIDFunction)                                       \
    class Holder : public CFObject<RefType> {                                                        \
    public:                                                                                          \
        Holder() = default;                                                                          \
        Holder(std::nullptr_t) { }                                                                   \
        Holder(RefType reference) : CFObject<RefType>(reference) { ValidateCFType(reference); }      \
        Holder(const void* reference) : CFObject<RefType>(FromUntyped(reference))                    \
        {                                                                                            \
            ValidateCFType(this->_reference);                                                        \
        }                                                                                            \
        Holder& operator=(RefType reference)                                                         \
        {                                                                                            \
            CFObject<RefType>::operator=(reference);                                                 \
            ValidateCFType(this->_reference);                                                        \
            return *this;                                                                            \
        }                                                                                            \
        Holder& operator=(std::nullptr_t)                                                            \
        {                                                                                            \
            CFObject<RefType>::operator=(RefType(nullptr));                                          \
            return *this;                                                                            \
        }                                                                                            \
        Holder& operator=(const void* reference)                                                     \
        {                                                                                            \
            CFObject<RefType>::operator=(FromUntyped(reference));                                    \
            ValidateCFType(this->_reference);                                                        \
            return *this;                                                                            \
        }                                                                                            \
        bool ValidateCFType(RefType reference)                                                       \
        {                                                                                            \
            return CFObject<RefType>::ValidateCFType(TypeIDFunction(), reference);                   \
        }                                                                                            \
                                                                                                     \
    private:                                                                                         \
        static RefType FromUntyped(const void* reference)                                            \
        {                                                                                            \
            return static_cast<RefType>(const_cast<void*>(reference));                               \
        }                                                                                            \
    }

// Each line yields one class named by its first argument, checked against the type-ID function
// beside it.
CFUTILS_TYPED_HOLDER(CFString, CFStringRef, CFStringGetTypeID);
CFUTILS_TYPED_HOLDER(CFArray, CFArrayRef, CFArrayGetTypeID);
CFUTILS_TYPED_HOLDER(CFURL, CFURLRef, CFURLGetTypeID);
CFUTILS_TYPED_HOLDER(CFCharacterSet, CFCharacterSetRef, CFCharacterSetGetTypeID);
CFUTILS_TYPED_HOLDER(CFUUID, CFUUIDRef, CFUUIDGetTypeID);
CFUTILS_TYPED_HOLDER(CGImage, CGImageRef, CGImageGetTypeID);
CFUTILS_TYPED_HOLDER(CGContext, CGContextRef, CGContextGetTypeID);
CFUTILS_TYPED_HOLDER(CGColorSpace, CGColorSpaceRef, CGColorSpaceGetTypeID);
CFUTILS_TYPED_HOLDER(CGDataProvider, CGDataProviderRef, CGDataProviderGetTypeID);

#undef CFUTILS_TYPED_HOLDER

}

#pragma once
// The application's main bundle, as the framework keeps it.

#include "standin/cf.h"
#include "standin/ppx/exceptions.h"

namespace PPx::PrimaryBundle {

inline CFBundleRef Get()
{
    return CFBundleGetMainBundle();
}

// Throws RuntimeError 'cfnr' when the bundle has no identifier.
inline CFStringRef GetIdentifier()
{
    CFStringRef identifier = Get() ? CFBundleGetIdentifier(Get()) : nullptr;
    ThrowIfNilCF(identifier);
    return identifier;
}

}

#pragma once
// The model raises the application framework's exceptions.

#include "standin/ppx/exceptions.h"

namespace orbimenu {

using RuntimeError = PPx::Exception;

inline constexpr SInt32 kNilReferenceCode = PPx::err_NilCFReference;

[[noreturn]] inline void ThrowNilReference()
{
    PPx::ThrowNilCFReference();
}

}

/*
 * Builds the framework's exceptions and throw helpers; the debug throw action is one process-wide
 * value.
 */
#include <standin/ppx/exceptions.h>

#include <algorithm>
#include <cstring>

namespace PPx {

Exception::Exception(SInt32 code, std::string reason) : m_code(code), m_reason(std::move(reason))
{
    // Why() gets a length byte plus at most 255 bytes: a 300-byte reason stores 255 and its first
    // 255 bytes, while Reason() keeps all 300.
    size_t length = std::min<size_t>(m_reason.size(), 255);
    m_why[0] = UInt8(length);
    std::memcpy(m_why + 1, m_reason.data(), length);
}

void ThrowNilCFReference()
{
    throw RuntimeError(err_NilCFReference, "Nil CF reference");
}

void ThrowIfOSError(OSStatus status, const char* text)
{
    if (status != noErr)
        throw OSError(status, text ? text : "");
}

void ThrowLogicError(const char* text)
{
    throw LogicError('logc', text ? text : "");
}

namespace {
SInt32 gDebugThrowAction = 0;
}

void SetDebugThrowAction(SInt32 action) { gDebugThrowAction = action; }

SInt32 GetDebugThrowAction() { return gDebugThrowAction; }

}

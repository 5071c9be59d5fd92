#pragma once
// The application framework's exception family: a four-character code and a reason text.

#include <standin/core.h>

#include <exception>
#include <string>

namespace PPx {

class Exception : public std::exception {
public:
    Exception(SInt32 code, std::string reason);
    // The code ('cfnr', 'logc', 'runt', or an OS status).
    SInt32 What() const { return m_code; }
    // The reason as a Pascal string (at most 255 bytes).
    ConstStringPtr Why() const { return m_why; }
    const std::string& Reason() const { return m_reason; }
    const char* what() const noexcept override { return m_reason.c_str(); }

private:
    SInt32 m_code;
    std::string m_reason;
    Str255 m_why;
};

class RuntimeError : public Exception {
public:
    explicit RuntimeError(SInt32 code = 'runt', std::string reason = "Runtime error")
        : Exception(code, std::move(reason)) { }
};

class LogicError : public Exception {
public:
    explicit LogicError(SInt32 code = 'logc', std::string reason = "Logic error")
        : Exception(code, std::move(reason)) { }
};

// A failed system call: the code is the status; the reason names the call, e.g. "FSOpenFork failed".
class OSError : public Exception {
public:
    OSError(OSStatus status, std::string reason) : Exception(status, std::move(reason)) { }
    OSStatus GetStatus() const { return What(); }
};

inline constexpr SInt32 err_NilCFReference = 'cfnr';

[[noreturn]] void ThrowNilCFReference();
inline void ThrowIfNilCF(const void* ref)
{
    if (!ref)
        ThrowNilCFReference();
}
// Throws OSError(status, text) when status is not noErr.
void ThrowIfOSError(OSStatus status, const char* text);
[[noreturn]] void ThrowLogicError(const char* text);

// What a debug build does when the framework throws; set by code, kept per process. The stand-in
// has no debugger to stop in, so the setting changes nothing else.
void SetDebugThrowAction(SInt32 action);
SInt32 GetDebugThrowAction();

}

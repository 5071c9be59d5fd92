/*
 * Runs AppleScript source through RunAppleScript and, on failure, reports the error as a
 * dictionary under the NSAppleScriptError keys.
 */
#include "standin/cocoa.h"

#include "script_interpreter.h"

#include <string>

const CFStringRef NSAppleScriptErrorMessage = CFSTR("NSAppleScriptErrorMessage");
const CFStringRef NSAppleScriptErrorAppName = CFSTR("NSAppleScriptErrorAppName");
const CFStringRef NSAppleScriptErrorNumber = CFSTR("NSAppleScriptErrorNumber");

namespace {

// Builds an autoreleased error dictionary that always holds the message and the number, and holds
// the application name only when it is non-empty. Each value is released once the dictionary holds
// it.
CFDictionaryRef MakeError(const std::string& message, const std::string& appName, SInt32 number)
{
    CFMutableDictionaryRef error = CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    CFStringRef text = standin::cf::CreateStringUtf8(message);
    CFDictionarySetValue(error, NSAppleScriptErrorMessage, text);
    CFRelease(text);
    if (!appName.empty()) {
        CFStringRef name = standin::cf::CreateStringUtf8(appName);
        CFDictionarySetValue(error, NSAppleScriptErrorAppName, name);
        CFRelease(name);
    }
    CFNumberRef code = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
    CFDictionarySetValue(error, NSAppleScriptErrorNumber, code);
    CFRelease(code);
    return static_cast<CFDictionaryRef>(NSAutorelease(error));
}

}

// Holds its own copy of the source, or null; the destructor releases it.
NSAppleScript::NSAppleScript(CFStringRef source) : mSource(source ? CFStringCreateCopy(nullptr, source) : nullptr)
{
}

NSAppleScript::~NSAppleScript()
{
    if (mSource)
        CFRelease(mSource);
}

std::optional<SInt32> NSAppleScript::executeAndReturnError(CFDictionaryRef* errorInfo)
{
    const standin::cocoa::ScriptOutcome outcome = standin::cocoa::RunAppleScript(standin::cf::ToUtf8(mSource));
    if (outcome.ok)
        return outcome.result;
    // errorInfo is written only on failure and only when given; on success it is left as it was.
    if (errorInfo)
        *errorInfo = MakeError(outcome.message, outcome.application, outcome.errorNumber);
    return std::nullopt;
}

// The core's commands as the plug-in's command server hands them over.
#include "CorvantCommands.h"
#include "IDDynamicsManager.h"
#include "IDMenuMgr.h"
#include "IDToolChooser.h"
#include "QvxUtils.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Status codes returned to the core; a command kind that matches nothing also gets kDone.
enum : int { kDone = 0, kNotDecodable = 2, kNotEnabled = 3, kFailed = 4 };

void Say(int line, const char* text) { std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, text); }

// Logs the text with its line, beeps once and passes result through.
int Fail(int line, const char* text, int result)
{
    Say(line, text);
    SysBeep(1);
    return result;
}

bool Is(CFStringRef kind, CFStringRef name)
{
    return CFStringCompare(kind, name, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// CFStringGetIntValue returns the INT32 limits on overflow, so these exact values count as
// undecodable even when written literally.
bool Overflows(SInt32 value)
{
    return value == std::numeric_limits<SInt32>::max() || value == std::numeric_limits<SInt32>::min();
}

// The argument as UTF-8, in a buffer sized for the encoding's longest form; empty when it fails.
std::vector<char> Utf8Argument(CFStringRef argument)
{
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(argument), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(std::size_t(size), '\0');
    if (!CFStringGetCString(argument, buffer.data(), size, kCFStringEncodingUTF8))
        buffer.clear();
    return buffer;
}

// Splits "tool<sep>attribute" into two integers and begins a session, e.g. "3<sep>17" begins tool
// 3, attribute 17. Non-numeric parts parse as 0 and are not rejected.
int DynamicBegin(CFStringRef argument)
{
    CFArrayRef parts = CFStringCreateArrayBySeparatingStrings(nullptr, argument, kCorvantCommandParamSeparatorCF);
    const CFIndex count = parts ? CFArrayGetCount(parts) : 0;
    for (CFIndex i = 0; i < count; ++i)
        CFShow(CFArrayGetValueAtIndex(parts, i));
    auto part = [&](CFIndex i) { return static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, i)); };
    // Both values are read before parts is released, because the part strings belong to the array.
    const SInt32 tool = count > 0 ? CFStringGetIntValue(part(0)) : 0;
    const SInt32 attribute = count > 1 ? CFStringGetIntValue(part(1)) : 0;
    if (parts)
        CFRelease(parts);
    // A missing tool reads as 0 and passes this test; the count check below catches a tool with no
    // attribute.
    if (Overflows(tool))
        return Fail(__LINE__, "WPICallback: error decoding dyn object", kNotDecodable);
    if (count < 2 || Overflows(attribute))
        return Fail(__LINE__, "WPICallback: error decoding dyn attribute", kNotDecodable);
    const int status = qvx::IDDynamicsManager::instance().beginDynamicSession(IDToolId(tool), IDAttrId(attribute), true);
    if (status != 0) {
        SysBeep(1);
        return kFailed;
    }
    return kDone;
}

// Every refused change is a failure toward the core, not only status 1. A value that is no finite
// number would leave the item's bounds unusable for every later change.
int DynamicChange(CFStringRef argument)
{
    // Text that is not a number reads as 0.0 and still reaches doChange; only infinities and NaN
    // are stopped here.
    const double value = CFStringGetDoubleValue(argument);
    if (!std::isfinite(value))
        return Fail(__LINE__, "WPICallback: error decoding dyn value", kNotDecodable);
    const int status = qvx::IDDynamicsManager::instance().doChange(kIgnoreModificationDir, value, nullptr);
    if (status != 0) {
        SysBeep(1);
        return kFailed;
    }
    return kDone;
}

int DynamicEnd(CFStringRef argument)
{
    // Any argument other than the abort word, including an empty one, ends the session normally.
    if (Is(argument, kCorvantDynCmdEndAbortCF))
        qvx::IDDynamicsManager::instance().abortDynamicSession();
    else
        qvx::IDDynamicsManager::instance().endDynamicSession();
    return kDone;
}

int Menu(CFStringRef argument)
{
    const std::vector<char> text = Utf8Argument(argument);
    if (text.empty())
        return Fail(__LINE__, "WPICallback: error decoding menu action", kFailed);
    // The menu manager's own result goes back to the core unchanged, with a beep when it is
    // non-zero.
    const int result = qvx::IDMenuMgr::instance().invoke(text.data());
    if (result != 0)
        SysBeep(1);
    return result;
}

int Tool(CFStringRef argument)
{
    const std::vector<char> text = Utf8Argument(argument);
    if (text.empty())
        return Fail(__LINE__, "WPICallback: error decoding toolbar action", kFailed);
    // Only a result of 1 counts as failure; every other value reports kDone.
    if (qvx::IDToolChooser::instance().choose(PMString(text.data())) == 1) {
        SysBeep(1);
        return kFailed;
    }
    return kDone;
}

// Kinds compare case-insensitively; an unknown kind is ignored and answered kDone.
int Perform(CFStringRef kind, CFStringRef argument)
{
    if (Is(kind, kCorvantCommandKindDynBeginCF))
        return DynamicBegin(argument);
    if (Is(kind, kCorvantCommandKindDynChangeCF))
        return DynamicChange(argument);
    if (Is(kind, kCorvantCommandKindDynEndCF))
        return DynamicEnd(argument);
    if (Is(kind, kCorvantCommandKindMenuCF))
        return Menu(argument);
    if (Is(kind, kCorvantCommandKindToolCF))
        return Tool(argument);
    return kDone;
}

}

// Splits the request at the first command separator into kind and argument and dispatches them, so
// "menu<sep>File" gives kind "menu" and argument "File". Text with no separator, or with one at
// the very start, is taken whole as the kind with an empty argument.
int WPICallback(unsigned char* request)
{
    const char* bytes = reinterpret_cast<const char*>(request);
    // The request must be NUL-terminated; its bytes up to the first zero are read as UTF-8.
    CFStringRef text = CFStringCreateWithBytes(
        nullptr, request, CFIndex(std::strlen(bytes)), kCFStringEncodingUTF8, false);
    // Text that is not UTF-8 names no command.
    if (!text)
        return kNotDecodable;
    const CFRange separator = CFStringFind(text, kCorvantCommandSeparatorCF, 0);
    const CFIndex length = CFStringGetLength(text);
    CFStringRef kind = nullptr;
    CFStringRef argument = nullptr;
    if (separator.location == kCFNotFound || separator.location == 0) {
        // Both branches leave kind and argument owning one reference each, which keeps the
        // releases below balanced.
        kind = static_cast<CFStringRef>(CFRetain(text));
        argument = CFSTR("");
        CFRetain(argument);
    } else {
        kind = CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, separator.location));
        // The argument begins after the whole separator and runs to the end, so later separators
        // stay inside it.
        const CFIndex start = separator.location + separator.length;
        argument = CFStringCreateWithSubstring(nullptr, text, CFRangeMake(start, length - start));
    }
    const int result = Perform(kind, argument);
    CFRelease(argument);
    CFRelease(kind);
    CFRelease(text);
    return result;
}

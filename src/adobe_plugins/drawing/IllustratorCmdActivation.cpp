/*
 * Decodes the text requests that reach the command server, written as "kind=parameter", and
 * carries out the two kinds handled here. A menu path is pressed through the menu-access
 * singleton, and a tool name is made current through the host's toolbox and tool suites.
 * WPICallback splits the request at the first separator and compares the kind without regard to
 * case. It then hands the parameter to PressMenuItem or SelectTool, whose results map onto the
 * protocol's codes.
 */
#include "IllustratorCmdActivation.h"

#include "ILGlobals.h"
#include "ILSuite.h"
#include "MenuAccess.h"

#include <cstdio>
#include <memory>

const CFStringRef kCorvantCommandSeparatorCF = CFSTR("=");
const CFStringRef kCorvantCommandKindMenuCF = CFSTR("Menu");
const CFStringRef kCorvantCommandKindToolCF = CFSTR("Tool");
const CFStringRef kCorvantCommandKindDynBeginCF = CFSTR("DynamicBegin");
const CFStringRef kCorvantCommandKindDynChangeCF = CFSTR("DynamicChange");
const CFStringRef kCorvantCommandKindDynEndCF = CFSTR("DynamicEnd");
const CFStringRef kCorvantCommandKindDynInitValueCF = CFSTR("DynamicInitValue");
const CFStringRef kCorvantDynCmdEndAbortCF = CFSTR("Abort");
const CFStringRef kCorvantCommandParamSeparatorCF = CFSTR(",");

namespace {

enum Result { kDone = 0, kNotDecodable = 2, kFailed = 4 };

// Writes one line to standard output and flushes at once, so the line is out before anything
// further happens.
void Diagnostic(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

bool SameKind(CFStringRef kind, CFStringRef known)
{
    return CFStringCompare(kind, known, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Deleter for the strings WPICallback creates: each is released on every return path, and a null
// result from a failed create is skipped.
struct Released {
    void operator()(CFStringRef string) const
    {
        if (string)
            CFRelease(string);
    }
};
using OwnedString = std::unique_ptr<const OpaqueCFString, Released>;

int PressMenuItem(CFStringRef path)
{
    const AXError error = MenuInfoSingleton::instance().execMenuItem(path, true, false, true, false);
    return error == kAXErrorSuccess ? kDone : kFailed;
}

int SelectTool(CFStringRef name)
{
    // The name is copied into a fixed 256-byte buffer. CFStringGetCString fails when the UTF-8
    // form and its terminator do not fit, and the request is then answered as not decodable rather
    // than failed.
    char text[256];
    if (!CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8)) {
        Diagnostic("WPICallback: error decoding toolbar action (CFStringGetCString)");
        return kNotDecodable;
    }
    return SelectIllustratorTool(text) == kSPNoError ? kDone : kFailed;
}

}

// Both suites are held only for this call, and the first one missing ends it with its acquire
// error. A name the tool suite does not know is printed and returned, and the toolbox is left
// untouched.
AIErr SelectIllustratorTool(const char* name)
{
    trl::ILSuite<AIToolboxSuite> toolbox(trlSBasic, kAIToolboxSuite, kAIToolboxSuiteVersion);
    if (!toolbox) {
        std::printf("kAIToolboxSuite acquire error=%d\n", int(toolbox.Error()));
        std::fflush(stdout);
        return toolbox.Error();
    }
    trl::ILSuite<AIToolSuite> tools(trlSBasic, kAIToolSuite, kAIToolSuiteVersion);
    if (!tools) {
        std::printf("kAIToolSuite acquire error=%d\n", int(tools.Error()));
        std::fflush(stdout);
        return tools.Error();
    }
    AIToolHandle tool = nullptr;
    AIErr error = tools->GetToolHandleFromName(name, &tool);
    if (error == kSPNoError)
        error = toolbox->SetCurrentTool(tool);
    else
        std::printf("GetToolHandleFromName error=%d\n", int(error));
    std::fflush(stdout);
    return error;
}

int WPICallback(unsigned char* request)
{
    if (!request)
        return kNotDecodable;
    OwnedString text(CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(request), kCFStringEncodingUTF8));
    if (!text)
        return kNotDecodable;
    // Only the first "=" splits the request. For "Tool=a=b" the separator is at location 4 with
    // length 1, so the kind is the range (0,4), "Tool", and the parameter runs from 5 to the end,
    // "a=b".
    const CFRange separator = CFStringFind(text.get(), kCorvantCommandSeparatorCF, 0);
    if (separator.location == kCFNotFound) {
        Diagnostic("the message was not recognized.");
        return kNotDecodable;
    }
    const CFIndex length = CFStringGetLength(text.get());
    OwnedString kind(CFStringCreateWithSubstring(nullptr, text.get(), CFRangeMake(0, separator.location)));
    const CFIndex parameterStart = separator.location + separator.length;
    OwnedString parameter(
        CFStringCreateWithSubstring(nullptr, text.get(), CFRangeMake(parameterStart, length - parameterStart)));
    if (!kind || !parameter)
        return kNotDecodable;
    if (SameKind(kind.get(), kCorvantCommandKindMenuCF))
        return PressMenuItem(parameter.get());
    if (SameKind(kind.get(), kCorvantCommandKindToolCF))
        return SelectTool(parameter.get());
    // Any other kind, the dynamic kinds included, is answered as done and nothing is carried out.
    return kDone;
}

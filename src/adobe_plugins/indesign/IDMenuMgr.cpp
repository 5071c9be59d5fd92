/*
 * Runs a host menu action given as text. invoke splits the text into its leading decimal action ID
 * and the menu path after it. verifyMenuPath then checks that the action is valid and its menu
 * item enabled, and only then is the action performed in the active context. Each failure prints a
 * line to stderr and returns 2 or 3.
 */
#include "IDMenuMgr.h"

#include "MenuAccess.h"
#include "QvxUtils.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qvx {

namespace {

// Prefixes each message with the product name and the source line it came from.
void Say(int line, const char* text) { std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, text); }

// The decimal number at the start of `text` as the original's 32-bit long (saturating); `rest`
// is where the digits end.
long LeadingActionID(const char* text, const char** rest)
{
    char* end = nullptr;
    // With no leading digits, strtoll gives 0 and leaves `end` at `text`. "9999999999^Edit"
    // saturates to 2147483647 with the rest "^Edit".
    const long long value = std::strtoll(text, &end, 10);
    *rest = end;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return long(value);
}

IActionManager* QueryActionManager()
{
    InterfacePtr<IApplication> application(QueryHostApplication());
    if (!application)
        return nullptr;
    InterfacePtr<IActionManager> manager(application.get());
    // forget passes the reference to the caller without releasing it; the InterfacePtr in invoke
    // then owns it.
    return manager.forget();
}

bool IsItemEnabled(CFStringRef path) { return MenuInfoSingleton::instance().isItemEnabled(path, true, nullptr); }

}

IDMenuMgr& IDMenuMgr::instance()
{
    static IDMenuMgr manager;
    return manager;
}

int IDMenuMgr::invoke(const char* text)
{
    InterfacePtr<IActionManager> actionManager(QueryActionManager());
    if (!actionManager) {
        Say(__LINE__, "ActionManager is nil");
        return 3;
    }
    const char* menuPath = text;
    const long actionID = LeadingActionID(text, &menuPath);
    const int result = verifyMenuPath(menuPath, actionID, actionManager);
    // The action runs only when verification returns 0.
    if (result == 0)
        actionManager->PerformAction(GetActiveContext(), ActionID(uint32(actionID)), kInvalidMousePoint, nullptr);
    return result;
}

int IDMenuMgr::verifyMenuPath(const char* menuPath, long actionID, IActionManager* actionManager)
{
    // A menu path that is not valid UTF-8 fails here with 2.
    CFStringRef path = CFStringCreateWithCString(nullptr, menuPath, kCFStringEncodingUTF8);
    if (!path) {
        Say(__LINE__, "Error decoding menu item path.");
        return 2;
    }
    const ActionID action { uint32(actionID) };
    int result = 0;
    // The enabled query is made between the two validity checks, and only a second invalid result
    // gives 2. A disabled item at this point is reported but does not decide the result.
    if (!actionManager->IsValidAction(action)) {
        Say(__LINE__, "Requested menu action doesn't seem to be valid, retrying....");
        if (!IsItemEnabled(path))
            Say(__LINE__, "Requested menu item is not enabled....");
        if (!actionManager->IsValidAction(action)) {
            Say(__LINE__, "Requested menu action doesn't seem to be valid.");
            result = 2;
        }
    }
    // A valid action whose menu item is disabled gives 3.
    if (result == 0 && !IsItemEnabled(path)) {
        Say(__LINE__, "Requested menu item doesn't seem to be enabled.");
        result = 3;
    }
    // The string created above is released on every path that reaches here.
    CFRelease(path);
    return result;
}

}

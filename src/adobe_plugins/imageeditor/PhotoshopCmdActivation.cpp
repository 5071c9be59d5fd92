/*
 * Decodes "kind=parameter" requests handed to WPICallback and runs them against the host: menu
 * paths, tool selection, action playback, and a three-message stream that changes one brush
 * property live. DynamicBegin selects the tool, records property and unit, keeps the current value
 * for an abort, and arms a timer that reads the bar's first pop-up field through PSUIBoss and
 * sends its number over a local socket. Each DynamicChange stores the latest value and arms a 0.05
 * s draw timer; dynChangeCounter counts unfired draw timers so only the last one applies the
 * value. DynamicEnd disarms pending draws, may restore the old value, reselects the tool and
 * re-recognises the bar.
 */
#include "PhotoshopCmdActivation.h"

#include "BrushToolActivation.h"
#include "MenuAccess.h"
#include "PSUIBoss.h"
#include "PhotoshopGetValues.h"
#include "Platform.h"
#include "QvxUtils.h"
#include "SocketsLite.h"
#include "StaticValueAdjustment.h"
#include "ToolbarActivation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The stream's tool name; empty means there is no tool to reselect.
char dynChangeTool[256] = "";
char dynChangeProperty[256] = "";
// The stream's unit, kept as it was when DynamicBegin names no known unit.
DescriptorUnitID dynChangeUnit = '#Nne';
double dynChangeVal = 0;
// Draw timers armed and not yet fired.
int dynChangeCounter = 0;

namespace {

// Return codes of WPICallback and its handlers.
constexpr int kDone = 0;
constexpr int kBusy = 1;
constexpr int kNotDecodable = 2;
constexpr int kFailed = 4;

constexpr const char* kInitialValueTag = "set_initial_value";

// Every timer of the stream that is armed and has not fired.
struct ArmedTimer {
    EventLoopTimerRef timer;
    EventLoopTimerProcPtr proc;
};
std::vector<ArmedTimer> gArmedTimers;

// The brush property's value when the stream began, for "Abort".
struct PreviousValue {
    bool known = false;
    DescriptorUnitID unit = 0;
    double value = 0;
};
PreviousValue gPreviousValue;

void Line(int line, const char* text) { std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, text); }

// Each timer fires once (interval 0). Only a successfully installed timer is recorded, so a
// failure just logs and leaves nothing to disarm.
void Arm(double delay, EventLoopTimerProcPtr proc)
{
    EventLoopTimerRef timer = nullptr;
    const OSStatus error =
        InstallEventLoopTimer(GetMainEventLoop(), delay, 0, NewEventLoopTimerUPP(proc), nullptr, &timer);
    if (error != noErr) {
        std::fprintf(stderr, "%s: [%d] InstallEventLoopTimer error: %d\n", kOurProductName, __LINE__, int(error));
        return;
    }
    gArmedTimers.push_back({timer, proc});
}

void Disarm(EventLoopTimerRef timer)
{
    RemoveEventLoopTimer(timer);
    // Removes the timer and its record; each timer proc calls this first so a fired one-shot timer
    // leaves no stale entry in gArmedTimers.
    std::erase_if(gArmedTimers, [timer](const ArmedTimer& armed) { return armed.timer == timer; });
}

// A value still waiting for its draw timer must not land after the stream has ended.
void DisarmDrawTimers()
{
    // Only draw timers are removed; an armed initial-value read still fires. The counter is reset
    // to match the now-empty set of draw timers.
    std::erase_if(gArmedTimers, [](const ArmedTimer& armed) {
        if (armed.proc != DynamicDrawEventLoopTimerProc)
            return false;
        RemoveEventLoopTimer(armed.timer);
        return true;
    });
    dynChangeCounter = 0;
}

bool HostIsBusy() { return trl::PSUIBoss::Instance().IsPhotoshopBusy(); }

// The host's menu titles carry a degree sign.
std::string MenuPathWithDegrees(const std::string& path)
{
    // Path elements are separated by '^'; for example "^Image^Rotate Canvas^90 CW" becomes the
    // same path with a degree sign after 90, and any other path passes unchanged.
    static const std::pair<const char*, const char*> kRotations[] {
        {"^Edit^Transform^Rotate 180", "^Edit^Transform^Rotate 180\u00B0"},
        {"^Edit^Transform^Rotate 90 CW", "^Edit^Transform^Rotate 90\u00B0 CW"},
        {"^Edit^Transform^Rotate 90 CCW", "^Edit^Transform^Rotate 90\u00B0 CCW"},
        {"^Image^Rotate Canvas^180", "^Image^Rotate Canvas^180\u00B0"},
        {"^Image^Rotate Canvas^90 CW", "^Image^Rotate Canvas^90\u00B0 CW"},
        {"^Image^Rotate Canvas^90 CCW", "^Image^Rotate Canvas^90\u00B0 CCW"},
    };
    for (const auto& [plain, withDegree] : kRotations)
        if (path == plain)
            return withDegree;
    return path;
}

int RunMenuPath(const std::string& parameter)
{
    const std::string path = MenuPathWithDegrees(parameter);
    if (path == "^File^Close" || path == "^File^Close All" || path == "^File^Close and Go To Bridge...")
        ShowMenuBar();
    // The core sends UTF-8; a path that is not names no menu item.
    CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    if (!text)
        return kNotDecodable;
    // Any accessibility error other than success answers kFailed.
    const AXError error = MenuInfoSingleton::instance().execMenuItem(text, true, false, false, false);
    CFRelease(text);
    return error == kAXErrorSuccess ? kDone : kFailed;
}

int SelectTool(const std::string& parameter)
{
    if (parameter.empty()) {
        Line(__LINE__, "WPICallback: error decoding toolbar action (CFStringGetCString)");
        return kNotDecodable;
    }
    const SPErr error = PlayeventSelectTool(parameter.c_str());
    // Re-recognising the bar after a tool change lets mToolChangeCB fire when the bar kind
    // changed.
    trl::PSUIBoss::Instance().SetToolbarID();
    return error == kSPNoError ? kDone : kFailed;
}

int PlayAction(const std::string& parameter)
{
    // Splits at the first comma: "Default,Fade,x" gives set "Default" and action "Fade,x". A
    // missing comma or an empty set name answers kNotDecodable.
    const std::size_t comma = parameter.find(',');
    if (comma == std::string::npos || comma == 0) {
        Line(__LINE__, "WPICallback: error decoding toolbar action (CFStringGetCString)");
        return kNotDecodable;
    }
    const std::string set = parameter.substr(0, comma);
    const std::string action = parameter.substr(comma + 1);
    const int result = PlayeventPlayAction(set.c_str(), action.c_str());
    trl::PSUIBoss::Instance().SetToolbarID();
    return result;
}

DescriptorUnitID UnitNamed(const std::string& name, DescriptorUnitID previous)
{
    static const std::pair<const char*, DescriptorUnitID> kUnits[] {{"angle", '#Ang'}, {"distance", '#Rlt'},
        {"density", '#Rsl'}, {"none", '#Nne'}, {"percent", '#Prc'}, {"px", '#Pxl'}, {"mm", '#Mlm'}, {"pt", '#Pnt'}};
    for (const auto& [unitName, unit] : kUnits)
        if (name == unitName)
            return unit;
    // An unknown name keeps the previous unit.
    return previous;
}

// Every comma yields a part, empty ones included: "a,,b" gives "a", "", "b", and empty text gives
// one empty part. On the last part, npos minus begin is huge, so substr takes the rest.
std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        parts.push_back(text.substr(begin, comma - begin));
        if (comma == std::string::npos)
            break;
        begin = comma + 1;
    }
    return parts;
}

int BeginStream(const std::string& parameter)
{
    std::vector<std::string> parts = SplitAtCommas(parameter);
    // Padding to three parts makes missing ones empty: "Brush,size" gives an empty unit name,
    // which keeps the previous unit.
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    // The globals hold 255 characters; a longer name is no name the host knows.
    if (parts[0].size() >= sizeof dynChangeTool || parts[1].size() >= sizeof dynChangeProperty) {
        Line(__LINE__, "WPICallback: DynamicBegin parameter too long");
        return kNotDecodable;
    }
    // A value the value window already showed may still be being typed into the options bar: it
    // lands before the tool is selected again, which lays the bar out anew.
    trl::PSUIBoss::Instance().CompleteTimedWrite();
    std::snprintf(dynChangeTool, sizeof dynChangeTool, "%s", parts[0].c_str());
    if (!parts[0].empty())
        PlayeventSelectTool(dynChangeTool);
    else
        Line(__LINE__, "WPICallback: error decoding toolbar action (CFStringGetCString)");
    std::snprintf(dynChangeProperty, sizeof dynChangeProperty, "%s", parts[1].c_str());
    if (parts[1].empty())
        Line(__LINE__, "WPICallback: error decoding dyn attribute (CFStringGetCString)");
    dynChangeUnit = UnitNamed(parts[2], dynChangeUnit);
    if (parts[2].empty())
        Line(__LINE__, "WPICallback: error decoding dyn unit (CFStringGetCString)");

    // Reset first, so a failed property read leaves known false and "Abort" restores nothing.
    gPreviousValue = {};
    gPreviousValue.known = qvx::GetBrushPropertyFromPS(dynChangeProperty, &gPreviousValue.unit, &gPreviousValue.value);

    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
    // Any running bar operation is cancelled before queueing the pop-up read; the returned delay
    // is when its value is on the clipboard, which is when the timer fires.
    boss.CancelTimedExec();
    installTimer(boss.GetPopupUpanValue(1));
    return kDone;
}

int TakeValue(const std::string& parameter)
{
    // atof gives 0 for non-numeric text, so "abc" sets 0; only infinite or NaN results such as
    // "1e999" are rejected.
    const double value = std::atof(parameter.c_str());
    if (!std::isfinite(value)) {
        Line(__LINE__, "WPICallback: error decoding dyn value");
        return kNotDecodable;
    }
    dynChangeVal = value;
    installDynamicDrawTimer(0.05);
    ++dynChangeCounter;
    return kDone;
}

void EndStream(const std::string& parameter)
{
    // Pending draws go first so none applies a value after the abort restore or the tool
    // reselection.
    DisarmDrawTimers();
    // Any parameter other than "Abort" keeps the last value applied.
    if (parameter == "Abort") {
        if (gPreviousValue.known)
            PlayeventDynamicSetProperty(dynChangeProperty, gPreviousValue.unit, gPreviousValue.value);
        else
            Line(__LINE__, "WPICallback: the value before the stream is unknown; nothing restored");
    }
    if (dynChangeTool[0])
        PlayeventSelectTool(dynChangeTool);
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
    boss.SetToolbarID();
    boss.SetToolbarWasEdited(true);
    trl::UpdateFeedbackUI();
}

// The leading decimal number of `text` ("25 px" gives "25"), or empty.
std::string LeadingNumber(std::string_view text)
{
    // Leading spaces are skipped and an optional sign kept: "  -3.5 px" gives "-3.5". A dot counts
    // only before a digit, so "12." gives "12", and "px" gives "".
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const std::size_t begin = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const std::size_t digitsBegin = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    if (at == digitsBegin)
        return {};
    if (at + 1 < text.size() && text[at] == '.' && std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
    }
    return std::string(text.substr(begin, at - begin));
}

void SendInitialValue()
{
    char text[50] = "";
    CFStringRef value = trl::PSUIBoss::Instance().CopyClipboardData();
    if (value) {
        // A value that does not fit in 49 bytes leaves the text empty, so nothing is sent.
        if (!CFStringGetCString(value, text, sizeof text, kCFStringEncodingNonLossyASCII))
            text[0] = '\0';
        CFRelease(value);
    }
    const std::string number = LeadingNumber(text);
    if (number.empty()) {
        Line(__LINE__, "WPICallback: the brush panel gave no value; nothing sent");
        return;
    }
    char message[128];
    // For a read of "25 px" the message is "<set_initial_value>25</set_initial_value>".
    std::snprintf(message, sizeof message, "<%s>%s</%s>", kInitialValueTag, number.c_str(), kInitialValueTag);
    const int port = qvx::Platform::instance().GetSocketPort(5539, "com.karvesta.trelvo.orbimenuhelper");
    qvx::SocketSend(message, port, "localhost");
}

int Dispatch(const std::string& kind, const std::string& parameter)
{
    // While the host is busy, commands answer kBusy; a change or end answers kDone and is dropped.
    if (kind == "Menu")
        return HostIsBusy() ? kBusy : RunMenuPath(parameter);
    if (kind == "Tool")
        return HostIsBusy() ? kBusy : SelectTool(parameter);
    if (kind == "Action")
        return HostIsBusy() ? kBusy : PlayAction(parameter);
    if (kind == "DynamicBegin")
        return HostIsBusy() ? kBusy : BeginStream(parameter);
    if (kind == "DynamicChange")
        return HostIsBusy() ? kDone : TakeValue(parameter);
    if (kind == "DynamicEnd") {
        if (!HostIsBusy())
            EndStream(parameter);
        return kDone;
    }
    // Unknown kinds answer kDone without doing anything.
    return kDone;
}

}

int WPICallback(unsigned char* request)
{
    try {
        // A null request counts as empty text, which has no '=' and answers kNotDecodable. The
        // split is at the first '=': "Menu=^File^Open" gives kind "Menu".
        const std::string text = request ? reinterpret_cast<const char*>(request) : "";
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0) {
            Line(__LINE__, "the message was not recognized.");
            return kNotDecodable;
        }
        return Dispatch(text.substr(0, equals), text.substr(equals + 1));
    } catch (const std::exception& error) {
        Line(__LINE__, error.what());
        return kFailed;
    }
}

void installTimer(double delay) { Arm(delay, EventLoopTimerProc); }

void EventLoopTimerProc(EventLoopTimerRef timer, void*)
{
    Disarm(timer);
    SendInitialValue();
}

void installDynamicDrawTimer(double delay) { Arm(delay, DynamicDrawEventLoopTimerProc); }

void DynamicDrawEventLoopTimerProc(EventLoopTimerRef timer, void*)
{
    Disarm(timer);
    // Three quick changes arm three timers and set the counter to 3; the first two firings take it
    // to 2 and 1 and return, and the third reaches 0 and applies dynChangeVal.
    if (dynChangeCounter > 0)
        --dynChangeCounter;
    if (dynChangeCounter != 0)
        return;
    trl::PSUIBoss& boss = trl::PSUIBoss::Instance();
    // While an earlier set still waits for a screen refresh, the draw retries in 0.03 s, counting
    // the new timer so the zero test still holds.
    if (boss.WaitForRefresh()) {
        installDynamicDrawTimer(0.03);
        ++dynChangeCounter;
        return;
    }
    // The flag is set before applying, so any later draw waits until it is cleared.
    boss.SetWaitForRefresh(true);
    PlayeventDynamicSetProperty(dynChangeProperty, dynChangeUnit, dynChangeVal);
    if (dynChangeTool[0])
        PlayeventSelectTool(dynChangeTool);
}

namespace trl {

void TerminateCommands()
{
    // Removes every armed timer of both kinds and resets the draw count, so no stream work fires
    // afterwards.
    for (const ArmedTimer& armed : gArmedTimers)
        RemoveEventLoopTimer(armed.timer);
    gArmedTimers.clear();
    dynChangeCounter = 0;
}

}

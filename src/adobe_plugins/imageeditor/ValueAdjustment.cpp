/*
 * Runs the value adjustment. InitValueAdjustment builds the Levercast window and the event
 * handler, AdjustStaticValue switches adjusting on and off, and ScrollValue turns device steps
 * into window values and arms write-backs. A read sets gRefreshing and arms a timer for the delay
 * ReadAttributeValue returns; when it fires, showUI takes the number from the clipboard text,
 * stores it in vc, updates the window and clears gRefreshing. Write-backs go through
 * updatePSUIValue, and loadHudletAttributes rebuilds the window's option list from the current
 * tool row.
 */
#include "ValueAdjustment.h"

#include "FBMonitorImpl.h"
#include "PSUIBoss.h"
#include "PluginEdition.h"

#include "HudletMac.h"
#include "TrelvoClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace trl {

std::unique_ptr<Trelvo::HudletMac> ui;
std::unique_ptr<Trelvo::HudletMac> uiSplash;
ValueControl vc;
std::unique_ptr<DynamicAttribute[]> gDynamicAttributes;
int gNumDynamicAttributes = 0;
ValueAdjState gValueAdjState;
bool gRefreshing = false;

namespace {

constexpr UInt32 kDeviceLightControl = '3dsl';
constexpr SInt32 kLightOff = 0x10000;
// Same toolbar kind that ValueControl starts on when the host's toolbar is not yet known.
constexpr int kUnknownToolbar = 29;
constexpr std::size_t kMaxClipboardText = 99;
constexpr EventTimerInterval kWriteBackDelay = 1.0;

// Both arm captureless lambdas, which convert to the plain function pointer installTimer takes.
void ScheduleShowUI(EventTimerInterval delay) { installTimer([](void*) { showUI(); }, nullptr, delay); }
void ScheduleWriteBack(EventTimerInterval delay) { installTimer([](void*) { updatePSUIValue(); }, nullptr, delay); }

// The plug-in bundle's folder: the host's, or next to the host application.
std::string PluginBundlePath(const char* given)
{
    if (given && *given)
        return given;
    CFURLRef url = CFBundleCopyExecutableURL(CFBundleGetMainBundle());
    UInt8 path[1024] {};
    const bool converted = url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    if (url)
        CFRelease(url);
    if (!converted)
        return {};
    // An executable at /Applications/Adobe Photoshop CS2.app/Contents/MacOS/x gives
    // "/Applications" + "/" + kPluginFolder; an executable outside that folder gives an empty
    // path.
    const std::string executable = reinterpret_cast<const char*>(path);
    const std::size_t at = executable.rfind(edition::kHostExecutableFolder);
    if (at == std::string::npos)
        return {};
    return executable.substr(0, at) + "/" + edition::kPluginFolder;
}

// The number at the start of the text as atoi reads it, or nothing when the text has none.
std::optional<int> LeadingNumber(const std::string& text)
{
    // Follows atoi's prefix rules, so "  -12px" gives -12 while "px" or "-" gives nothing, where
    // atoi alone would give 0.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return std::nullopt;
    return std::atoi(text.c_str());
}

std::string ClipboardText()
{
    CFStringRef data = vc.CopyClipboardData();
    char text[kMaxClipboardText + 1] {};
    if (data) {
        // Text that does not fit or is not pure ASCII is copied again as its first 99 characters,
        // each non-ASCII one as '?'.
        if (!CFStringGetCString(data, text, sizeof text, kCFStringEncodingASCII)) {
            const CFIndex length = std::min<CFIndex>(CFStringGetLength(data), CFIndex(kMaxClipboardText));
            CFStringGetBytes(data, CFRangeMake(0, length), kCFStringEncodingASCII, '?', false,
                reinterpret_cast<UInt8*>(text), sizeof text - 1, nullptr);
        }
        CFRelease(data);
    }
    // No clipboard text gives an empty string, which showUI treats as a failed read.
    return text;
}

void StartRead()
{
    // While set, ScrollValue and UpdateFeedbackUI return early; showUI clears it.
    gRefreshing = true;
    // ReadAttributeValue's result is the delay in seconds before showUI reads the clipboard.
    ScheduleShowUI(vc.ReadAttributeValue());
}

}

void InitValueAdjustment(char* pluginPath)
{
    gValueAdjState = {};
    const std::string bundle = PluginBundlePath(pluginPath);
    try {
        // An empty bundle path skips Initialize, but the window is still tried.
        if (!bundle.empty()) {
            CFStringRef path = CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
            if (path) {
                Initialize(path);
                CFRelease(path);
            }
        }
        ui = std::make_unique<Trelvo::HudletMac>(Trelvo::Hudlet::kLastPosition, CFSTR(" "), 50, 0, 100);
        ui->SetName(CFSTR("psplugin"));
        ui->SetDisplayState(Trelvo::Hudlet::kZephrinNav);
        ui->SetZephrinNavState(Trelvo::Hudlet::kStatic);
        ui->AddBehavior(Trelvo::Hudlet::kCloseWidget);
        ui->AddBehavior(Trelvo::Hudlet::kLevercastGraphic);
        ui->SetMonitor(std::make_unique<FBMonitorImpl>().release());
    } catch (...) {
        // Without its bundle's template there is no window, and the adjustment cannot switch on.
        std::fprintf(stderr, "InitValueAdjustment: no Levercast window (bundle \"%s\")\n", bundle.c_str());
        ui.reset();
    }
    // The handler, splash and tool-change callback are set up even when no window could be made.
    installEventHandler();
    showSplashBanner();
    PSUIBoss::Instance().SetToolChangeCB(CheckForToolChange);
}

void TerminateValueAdjustment()
{
    removeEventHandler();
    // Armed timers would otherwise run against the window deleted here.
    RemoveArmedTimers();
    if (ui) {
        if (vc.InValueAdjustment()) {
            SInt32 reply = 0;
            // If adjusting was on, the device light goes off and the window hides at once before
            // it is deleted.
            TrelvoControl(kDeviceLightControl, kLightOff, &reply);
            ui->Show(false, Trelvo::Hudlet::kNoFade);
        }
        ui.reset();
    }
    uiSplash.reset();
    // Every global is reset, so InitValueAdjustment starts again from a blank state.
    gDynamicAttributes.reset();
    gNumDynamicAttributes = 0;
    vc.SetInValueAdjustment(false);
    gRefreshing = false;
    gValueAdjState = {};
}

// A call while adjusting ends it, writes a changed value, fades the window and returns false;
// otherwise it starts adjusting and returns true, or returns false with no window or while the UI
// layer or the host is busy.
bool AdjustStaticValue()
{
    if (vc.InValueAdjustment()) {
        vc.SetInValueAdjustment(false);
        if (vc.AttributeValueWasChanged())
            vc.WriteAttributeValue();
        if (ui)
            ui->Show(false, Trelvo::Hudlet::kFade);
        return false;
    }
    PSUIBoss& boss = PSUIBoss::Instance();
    if (!ui || boss.IsPSUIBossBusy() || boss.IsPhotoshopBusy())
        return false;
    boss.SetToolbarID();
    // Options are reloaded only when the recognised toolbar kind changed.
    if (vc.SyncToolbarID())
        loadHudletAttributes();
    // The window waits until showUI delivers the value that was read.
    ui->SetDisplayState(Trelvo::Hudlet::kWait);
    ui->Show(true, Trelvo::Hudlet::kNoFade);
    StartRead();
    vc.SetInValueAdjustment(true);
    return true;
}

void ScrollValue(int step, int scale)
{
    if (!ui || PSUIBoss::Instance().IsPhotoshopBusy() || gRefreshing || !vc.InValueAdjustment()
        || vc.WaitingForRefresh() || vc.GetToolbarID() == kUnknownToolbar || gValueAdjState.readFailed)
        return;
    if (step != 0) {
        // A step of -2 at scale 5 lowers the window's value by 10.
        ui->SetValue(ui->GetValue() + step * scale);
        return;
    }
    // Set to 1 rather than incremented: the first write-back to fire after this uses it up, and
    // later ones return at once. While it is above 0, the event handler drops the user's clicks
    // and keys.
    gValueAdjState.pendingWrites = 1;
    if (edition::kWriteWhenHandLeaves)
        updatePSUIValue();
    else
        ScheduleWriteBack(kWriteBackDelay);
}

void UpdateFeedbackUI()
{
    if (gRefreshing || PSUIBoss::Instance().IsPhotoshopBusy())
        return;
    const int kind = vc.GetToolbarID();
    // Kinds 8 and 27 are read again on every call, others only when a change in the host was
    // reported.
    if (kind != 8 && kind != 27 && !vc.AttributeValueWasChangedInPS())
        return;
    StartRead();
}

void CheckForToolChange()
{
    if (!ui || !vc.InValueAdjustment() || !vc.SyncToolbarID())
        return;
    loadHudletAttributes();
    // Reloading cleared the window's choice, so the window hands this one to its monitor, which
    // reads the option's value.
    ui->SetAttribute(UInt16(vc.GetActiveAttributeIndex() + 1));
}

void showUI()
{
    // For the unknown toolbar nothing is read: the value becomes 0 clamped to the row's range and
    // never counts as failed.
    if (vc.GetToolbarID() != kUnknownToolbar) {
        const std::optional<int> value = LeadingNumber(ClipboardText());
        gValueAdjState.readFailed = !value;
        if (value)
            vc.SetAttributeValue(*value);
    } else {
        gValueAdjState.readFailed = false;
        vc.SetAttributeValue(0);
    }
    if (ui) {
        ui->SetValueAndRange(vc.GetAttributeValue(), vc.GetAttributeMinValue(), vc.GetAttributeMaxValue());
        // Without the option's value the window waits, as while reading, until a read succeeds.
        if (!vc.InValueAdjustment())
            ui->Show(false, Trelvo::Hudlet::kNoFade);
        else
            ui->SetDisplayState(gValueAdjState.readFailed ? Trelvo::Hudlet::kWait : Trelvo::Hudlet::kZephrinNav);
    }
    gRefreshing = false;
    vc.SetAttributeValueWasChangedInPS(false);
}

void updatePSUIValue()
{
    if (gValueAdjState.pendingWrites <= 0)
        return;
    // Each fired write-back uses one pending write; only the one that brings the count to 0
    // writes, and only if the value changed since the last read or write.
    --gValueAdjState.pendingWrites;
    if (gValueAdjState.pendingWrites == 0 && vc.AttributeValueWasChanged())
        vc.WriteAttributeValue();
}

}

void loadHudletAttributes()
{
    using namespace trl;
    // The old records go only after the window has dropped them, since its pop-up refers to them.
    if (gDynamicAttributes) {
        if (ui)
            ui->ResetAttributes();
        gDynamicAttributes.reset();
        gNumDynamicAttributes = 0;
    }
    const int count = vc.GetNumberOfAttributes();
    // A row with no options gives an empty array and an empty pop-up.
    gDynamicAttributes = std::make_unique<DynamicAttribute[]>(std::size_t(count));
    gNumDynamicAttributes = count;
    for (int i = 0; i < count; ++i) {
        DynamicAttribute& attribute = gDynamicAttributes[std::size_t(i)];
        attribute.set_Description(vc.GetAttributeName(i));
        // Bounds are passed as wide text, so 1 and 2500 become L"1" and L"2500".
        attribute.set_MinValue(std::to_wstring(vc.GetAttributeMinValue(i)));
        attribute.set_MaxValue(std::to_wstring(vc.GetAttributeMaxValue(i)));
        if (ui)
            ui->AddAttribute(attribute);
    }
}

/*
 * Drives the drawing plug-in's value window. Start-up locates the plug-in bundle, builds the
 * window, hooks application events and selection changes, and termination undoes all of it.
 * AdjustStaticValue toggles an adjustment on and off; while one is open, scrolling, new values
 * from the window and attribute picks all go through the shared ValueControl `vc`, and the window
 * shows values truncated toward zero. The window's attribute list mirrors `gDynamicAttributes`,
 * which loadHudletAttributes rebuilds from `vc`.
 */
#include "ILValueAdjustment.h"

#include "ILTools.h"
#include "Navigation.h"
#include "SelectedArt.h"
#include "StaticValueAdjustment.h"
#include "pluginHandler.h"

#include "TrelvoClient.h"

#include "standin/cf.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>

namespace trl {

// Null until InitValueAdjustment builds it, and again after a failed build or termination; every
// entry point that uses it checks it first.
std::unique_ptr<Trelvo::HudletMac> ui;
std::unique_ptr<Trelvo::HudletMac> uiSplash;
// The one adjustment state shared by the monitor, the event handler and the scroll path;
// termination replaces it with a default ValueControl.
ValueControl vc;
// ChangeAttribute matches the attribute the window passes back by address against these entries,
// so index i here is attribute i in `vc`.
std::vector<CommandSet::c_CommandType::c_DynamicAttribute> gDynamicAttributes;
ValueAdjState gValueAdjState;

namespace {

constexpr char kHostExecutableFolder[] = "/Adobe Illustrator CS2.app/Contents/MacOS/";
constexpr char kPluginFolder[] = "Plug-ins/Trelvo/Trelvo IL 1.2.0.aip/";
constexpr UInt32 kDeviceLightControl = '3dsl';
constexpr SInt32 kLightOn = 0x10001;
constexpr SInt32 kLightOff = 0x10000;
constexpr Point kSplashPosition {150, 150};

void SetDeviceLight(SInt32 value)
{
    SInt32 reply = 0;
    TrelvoControl(kDeviceLightControl, value, &reply);
}

// Empty when there is no main bundle, no executable URL, or the path does not fit the 1024-byte
// buffer.
std::string HostExecutablePath()
{
    CFBundleRef host = CFBundleGetMainBundle();
    CFURLRef url = host ? CFBundleCopyExecutableURL(host) : nullptr;
    if (!url)
        return {};
    UInt8 path[1024] {};
    const bool ok = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    return ok ? reinterpret_cast<const char*>(path) : std::string();
}

// Writes a value that changed and was not written yet, and leaves the adjustment.
void EndAdjustment()
{
    vc.SetInValueAdjustment(false);
    if (vc.AttributeValueWasChanged())
        vc.WriteAttributeValue();
}

// Truncates toward zero: 12.9 gives 12 and -3.7 gives -3.
int Truncated(float value) { return int(std::trunc(value)); }

}

// A non-empty given path wins as it is; otherwise, for a host at P + kHostExecutableFolder + name,
// the result is P + "/" + kPluginFolder, cut at the last occurrence of that folder. An executable
// outside it gives empty.
std::string PluginBundlePath(const char* pluginPath, const std::string& hostExecutable)
{
    if (pluginPath && *pluginPath)
        return pluginPath;
    const std::size_t at = hostExecutable.rfind(kHostExecutableFolder);
    if (at == std::string::npos)
        return {};
    return hostExecutable.substr(0, at) + "/" + kPluginFolder;
}

void InitValueAdjustment(char* pluginPath)
{
    // Clearing the state also drops any recorded application handler, so installEventHandler below
    // installs afresh.
    gValueAdjState = {};
    const std::string bundle = PluginBundlePath(pluginPath, HostExecutablePath());
    // Without a bundle nothing else is set up: ui stays null and every later entry point returns
    // early.
    if (bundle.empty()) {
        std::printf("%s: no plug-in bundle found; the value window is not available\n", kOurProductName);
        std::fflush(stdout);
        return;
    }
    CFStringRef path = CFStringCreateWithCString(nullptr, bundle.c_str(), kCFStringEncodingUTF8);
    Initialize(path);
    if (path)
        CFRelease(path);
    // A failed window build is reported and leaves ui null, skipping the handler, the splash and
    // the selection hook.
    try {
        ui = std::make_unique<Trelvo::HudletMac>(Trelvo::Hudlet::kLastPosition, CFSTR(""), 50, 0, 100);
        ui->SetName(CFSTR("ilplugin"));
        ui->SetDisplayState(Trelvo::Hudlet::kZephrinNav);
        ui->SetZephrinNavState(Trelvo::Hudlet::kStatic);
        ui->AddBehavior(Trelvo::Hudlet::kCloseWidget);
        ui->AddBehavior(Trelvo::Hudlet::kLevercastGraphic);
        ui->SetMonitor(std::make_unique<FBMonitorImpl>().release());
    } catch (const std::exception& error) {
        std::printf("%s: the value window could not be made: %s\n", kOurProductName, error.what());
        std::fflush(stdout);
        ui.reset();
        return;
    }
    installEventHandler();
    showSplashBanner();
    SelectedArt::Instance().SetSelectionChangeCB(SelectionChanged);
}

void TerminateValueAdjustment()
{
    removeEventHandler();
    if (ui) {
        // If an adjustment is open, the light is switched off and the window hidden at once,
        // without fading, before it is destroyed.
        if (vc.InValueAdjustment()) {
            SetDeviceLight(kLightOff);
            ui->Show(false, Trelvo::Hudlet::kNoFade);
        }
        ui.reset();
    }
    uiSplash.reset();
    gDynamicAttributes.clear();
    // Resetting vc ends any open adjustment without writing its value.
    vc = ValueControl();
    SelectedArt::Instance().Clear();
}

// A call during an adjustment writes any pending change, fades the window out and returns false;
// otherwise attributes are reloaded only when SyncToolbarID returns true, and the value is read
// and shown, returning true.
bool AdjustStaticValue()
{
    if (!ui)
        return false;
    if (vc.InValueAdjustment()) {
        EndAdjustment();
        ui->Show(false, Trelvo::Hudlet::kFade);
        return false;
    }
    if (vc.SyncToolbarID())
        loadHudletAttributes();
    vc.SetInValueAdjustment(true);
    // The window counts attributes from 1: vc index 0 is window attribute 1.
    ui->SetAttribute(UInt16(vc.GetActiveAttributeIndex() + 1));
    vc.ReadAttributeValue();
    showUI();
    return true;
}

void showUI()
{
    if (!ui)
        return;
    // With nothing selected the value shows as 0 while the range still comes from vc; otherwise
    // 37.8 shows as 37.
    const SInt32 value = vc.GetToolbarID() == kNothingSelectedToolbar ? 0 : Truncated(vc.GetAttributeValue());
    ui->SetValueAndRange(value, Truncated(vc.GetAttributeMinValue()), Truncated(vc.GetAttributeMaxValue()));
    ui->Show(true, Trelvo::Hudlet::kNoFade);
}

// Acts only during an adjustment, and reloads attributes whatever SyncToolbarID returns.
void SelectionChanged()
{
    if (!ui || !vc.InValueAdjustment())
        return;
    vc.SyncToolbarID();
    loadHudletAttributes();
    ui->SetAttribute(UInt16(vc.GetActiveAttributeIndex() + 1));
    showUI();
}

// Step 0 rereads the value; any other step moves it by step times scale, so step -2 at scale 5
// moves by -10, unless a refresh is still awaited, when the step is dropped. Either way the window
// shows vc's value.
void ScrollValue(int step, int scale)
{
    if (!ui || !vc.InValueAdjustment() || vc.GetToolbarID() == kNothingSelectedToolbar)
        return;
    if (step == 0)
        vc.ReadAttributeValue();
    else if (!vc.WaitingForRefresh())
        vc.IncrementAttributeValue(float(step) * float(scale));
    ui->SetValue(Truncated(vc.GetAttributeValue()));
}

// Shows the splash once per user: the preference is set only after the splash was made and shown,
// so a failed build tries again at the next start.
void showSplashBanner()
{
    const CFStringRef domain = CFSTR("com.karvesta.trelvo.ilplugin");
    const CFStringRef key = CFSTR("BannerShown");
    if (CFPreferencesGetAppBooleanValue(key, domain, nullptr))
        return;
    try {
        uiSplash = std::make_unique<Trelvo::HudletMac>(kSplashPosition, CFSTR("ILSplash"), false);
        uiSplash->AddBehavior(Trelvo::Hudlet::kCloseWidget);
        uiSplash->AddBehavior(Trelvo::Hudlet::kCloseOnClick);
        uiSplash->Show(true, Trelvo::Hudlet::kNoFade);
    } catch (const std::exception& error) {
        std::printf("%s: the splash window could not be made: %s\n", kOurProductName, error.what());
        std::fflush(stdout);
        uiSplash.reset();
        return;
    }
    CFPreferencesSetAppValue(key, kCFBooleanTrue, domain);
    CFPreferencesAppSynchronize(domain);
}

OSStatus installEventHandler()
{
    // Installs at most once; the handle kept in gValueAdjState marks it as installed.
    if (gValueAdjState.applicationHandler)
        return noErr;
    // Keyboard and mouse kinds are registered too, but the handler acts only on application
    // activation and deactivation.
    static const EventTypeSpec kinds[] {{kEventClassApplication, kEventAppActivated},
        {kEventClassApplication, kEventAppDeactivated}, {kEventClassKeyboard, kEventRawKeyUp},
        {kEventClassMouse, kEventMouseUp}};
    return InstallEventHandler(GetEventDispatcherTarget(), ApplicationEventHandler, std::size(kinds), kinds, nullptr,
        &gValueAdjState.applicationHandler);
}

void removeEventHandler()
{
    if (gValueAdjState.applicationHandler)
        RemoveEventHandler(gValueAdjState.applicationHandler);
    gValueAdjState.applicationHandler = nullptr;
}

OSStatus ApplicationEventHandler(EventHandlerCallRef, EventRef event, void*)
{
    if (GetEventClass(event) != kEventClassApplication || !ui || !vc.InValueAdjustment())
        return eventNotHandledErr;
    if (GetEventKind(event) == kEventAppActivated) {
        SetDeviceLight(kLightOn);
        ui->Show(true, Trelvo::Hudlet::kNoFade);
    } else if (GetEventKind(event) == kEventAppDeactivated) {
        SetDeviceLight(kLightOff);
        ui->Show(false, Trelvo::Hudlet::kFade);
    }
    // Always answers not handled, so the host and other handlers still receive these events.
    return eventNotHandledErr;
}

// Closing the window ends the adjustment as a toggle-off would: a pending change is written, then
// EndStaticValueAdjustment runs.
void FBMonitorImpl::HudletClosed()
{
    EndAdjustment();
    EndStaticValueAdjustment();
}

// Moves vc by the whole difference, so a window value of 50 against 47.6 adds 2.4; differences
// under 1 and values during a refresh wait are ignored. Always returns true.
bool FBMonitorImpl::NewValue(SInt32 value) const
{
    const float difference = float(value) - vc.GetAttributeValue();
    if (std::fabs(difference) >= 1 && !vc.WaitingForRefresh())
        vc.IncrementAttributeValue(difference);
    return true;
}

// An attribute not found in gDynamicAttributes changes nothing.
bool FBMonitorImpl::ChangeAttribute(Trelvo::Hudlet*, const CommandSet::c_CommandType::c_DynamicAttribute& attribute) const
{
    for (std::size_t i = 0; i < gDynamicAttributes.size(); ++i)
        if (&gDynamicAttributes[i] == &attribute) {
            vc.SetActiveAttributeIndex(int(i));
            vc.ReadAttributeValue();
            showUI();
            break;
        }
    return true;
}

}

// Resets the window's old attributes before clearing the vector, then gives one entry per vc
// attribute its name and a range truncated to whole numbers (-16384.0 and 16384.0 become "-16384"
// and "16384"), adding each to the window in order.
void loadHudletAttributes()
{
    using trl::gDynamicAttributes;
    if (!gDynamicAttributes.empty()) {
        if (trl::ui)
            trl::ui->ResetAttributes();
        gDynamicAttributes.clear();
    }
    const int count = trl::vc.GetNumberOfAttributes();
    gDynamicAttributes.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        auto& attribute = gDynamicAttributes[std::size_t(i)];
        attribute.set_Description(trl::vc.GetAttributeName(i));
        attribute.set_MinValue(std::to_wstring(int(std::trunc(trl::vc.GetAttributeMinValue(i)))));
        attribute.set_MaxValue(std::to_wstring(int(std::trunc(trl::vc.GetAttributeMaxValue(i)))));
    }
    if (trl::ui)
        for (const auto& attribute : gDynamicAttributes)
            trl::ui->AddAttribute(attribute);
}

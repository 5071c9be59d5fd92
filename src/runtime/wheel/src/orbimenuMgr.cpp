/*
 * Holds the wheel's process-wide event handling. It installs application handlers for hot keys,
 * app switches, commands and a mouse-down monitor. These close the current wheel on a click in
 * another window, an app switch, Escape or the 'clos' command. Escape is registered as a hot key
 * while a wheel window is shown. The manager deletes a wheel whose window closed on its own, and
 * it creates and clears the About box.
 */
#include "wheel/orbimenuMgr.h"

#include "HudletMac.h"
#include "QvxMacUtils.h"
#include "orbimenuEnv.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/launch.h>
#include <standin/toolkit/help_tags.h>

#include <cstdio>
#include <memory>

namespace {

// The Mac virtual key code of Escape.
constexpr UInt32 kEscapeKeyCode = 53;
constexpr OSType kEscapeSignature = 'ESC ';

// The About box lives until its window was closed; the clearing waits for the next pass of the
// loop, since the close notice comes from the window's own timer.
class DeferredAboutBoxClear : public PPx::Timer {
public:
    explicit DeferredAboutBoxClear(const Trelvo::Hudlet* closed) : mClosed(closed) {}

    // A zero-delay timer fires on the next pass of the main event loop.
    static void Schedule(const Trelvo::Hudlet* closed)
    {
        auto clear = std::make_unique<DeferredAboutBoxClear>(closed);
        clear->Install(GetMainEventLoop(), 0, 0);
        clear.release(); // deletes itself when it fires
    }

private:
    void DoTimer() override
    {
        // Taking ownership of itself deletes the timer when this returns.
        std::unique_ptr<DeferredAboutBoxClear> self(this);
        // An 'ABOU' since the close has shown the same window again: it stays.
        if (orbimenuMgr::sAboutBox.get() == mClosed && !orbimenuMgr::sAboutBox->IsShown())
            orbimenuMgr::sAboutBox.reset();
    }
    const Trelvo::Hudlet* mClosed;
};

// Throws when the resource is missing or cannot be loaded; the caller owns the image and must
// release it.
CGImageRef LoadPNGImage(CFStringRef name)
{
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, CFSTR("png"), nullptr);
    PPx::ThrowIfNilCF(url);
    const PPx::CFURL held(url, PPx::retain_No);
    CGImageRef image = standin::graphics::LoadPNGFile(held.GetPOSIXPath().GetUTF8().c_str());
    PPx::ThrowIfNilCF(image);
    return image;
}

}

orbimenuMgr::orbimenuMgr()
{
    EventTargetRef application = GetApplicationEventTarget();
    HotKeyPressedDoer::Install(application);
    AppFrontSwitchedDoer::Install(application);
    SpecificCommandDoer<'clos'>::Install(application);
    SpecificCommandDoer<'pIns'>::Install(application);
    SpecificCommandDoer<'pref'>::Install(application);
    SpecificMenuCommandDoer<'ABOU'>::Install(application);
    SpecificMenuCommandDoer<'FBCK'>::Install(application);
    MouseDownDoer::Install(GetEventMonitorTarget());
}

orbimenuMgr::~orbimenuMgr()
{
    ReleaseWindows();
    UnregisterEscape();
}

void orbimenuMgr::ReleaseWindows()
{
    // Closes the current menu, then deletes the wheel and the About box.
    CloseCurrentMenu();
    // The closed notice of the wheel's window releases the pointer while the wheel is deleted.
    if (orbimenuWheel* wheel = orbimenuWheel::sCurrentWheel.get()) {
        // Deleted by hand: if the pointer is still held afterwards, it is released, not deleted a
        // second time.
        delete wheel;
        if (orbimenuWheel::sCurrentWheel.get() == wheel)
            orbimenuWheel::sCurrentWheel.release();
    }
    orbimenuMgr::sAboutBox.reset();
}

void orbimenuMgr::InstallWindowShownAndHidden(EventTargetRef windowTarget)
{
    WindowShownDoer::Install(windowTarget);
    WindowHiddenDoer::Install(windowTarget);
}

void orbimenuMgr::InstallWindowClosed(EventTargetRef windowTarget)
{
    WindowClosedDoer::Install(windowTarget);
}

// Hides a visible wheel first, otherwise closes its feedback window; returns whether anything was
// closed.
bool orbimenuMgr::CloseCurrentMenu()
{
    orbimenuWheel* wheel = orbimenuWheel::sCurrentWheel.get();
    if (!wheel)
        return false;
    HMHideTag();
    if (wheel->IsVisible()) {
        wheel->IsVisible(false);
        return true;
    }
    if (wheel->FeedbackWindow()) {
        UnregisterEscape();
        if (auto* control = dynamic_cast<orbimenuWheelMac*>(wheel))
            control->SetFeedbackWindow(nullptr);
        return true;
    }
    return false;
}

void orbimenuMgr::UnregisterEscape()
{
    if (escapeHotKey) {
        UnregisterEventHotKey(escapeHotKey);
        escapeHotKey = nullptr;
    }
}

// Not handled, so other handlers also see the event.
OSStatus orbimenuMgr::DoWindowShown(PPx::SysCarbonEvent&, WindowRef)
{
    // Shown again without being hidden: the registration made then still holds.
    if (!escapeHotKey)
        RegisterEventHotKey(kEscapeKeyCode, 0, EventHotKeyID { kEscapeSignature, 0 }, GetApplicationEventTarget(), 0,
            &escapeHotKey);
    return eventNotHandledErr;
}

OSStatus orbimenuMgr::DoWindowHidden(PPx::SysCarbonEvent&, WindowRef)
{
    const orbimenuWheel* wheel = orbimenuWheel::sCurrentWheel.get();
    // Escape stays registered while a feedback window is open, since Escape also closes it.
    if (!wheel || !wheel->FeedbackWindow())
        UnregisterEscape();
    return eventNotHandledErr;
}

OSStatus orbimenuMgr::DoWindowClosed(PPx::SysCarbonEvent&, WindowRef window)
{
    const auto* current = dynamic_cast<const orbimenuWheelMac*>(orbimenuWheel::sCurrentWheel.get());
    // Only the current wheel's own window gives it up.
    if (!orbimenuWheel::sCurrentWheel || (current && current->Window() != window)) {
        std::fputs("** Orphaned orbimenu closed **\n", stderr);
        return eventNotHandledErr;
    }
    HMHideTag();
    // Closed while shown, the window sends no hidden notice: Escape goes with it.
    UnregisterEscape();
    // Taken from the static, so the wheel's deletion is decided only below.
    orbimenuWheel* wheel = orbimenuWheel::sCurrentWheel.release();
    std::fputs("** orbimenu closed **\n", stderr);
    // A window closed by other means than the wheel's deletion leaves a wheel nobody holds.
    auto* control = dynamic_cast<orbimenuWheelMac*>(wheel);
    // A wheel already being destroyed needs nothing more; any other is told of the close and
    // deleted on the next loop pass, not inside this handler.
    if (control && !control->IsBeingDestroyed()) {
        control->WindowClosed();
        class DeferredDelete : public PPx::Timer {
        public:
            explicit DeferredDelete(orbimenuWheel* doomed) : mDoomed(doomed) {}

        private:
            void DoTimer() override
            {
                std::unique_ptr<DeferredDelete> self(this);
                mDoomed.reset();
            }
            std::unique_ptr<orbimenuWheel> mDoomed;
        };
        auto later = std::make_unique<DeferredDelete>(wheel);
        later->Install(GetMainEventLoop(), 0, 0);
        later.release(); // deletes itself when it fires
    }
    return eventNotHandledErr;
}

OSStatus orbimenuMgr::DoMouseDown(PPx::SysCarbonEvent& event, HIPoint, UInt32)
{
    const orbimenuWheel* wheel = orbimenuWheel::sCurrentWheel.get();
    if (!wheel)
        return eventNotHandledErr;
    WindowRef window = nullptr;
    // A press without a window parameter closes nothing.
    if (!event.TryGetParameter(kEventParamWindowRef, typeWindowRef, window))
        return eventNotHandledErr;
    const auto* control = dynamic_cast<const orbimenuWheelMac*>(wheel);
    // A click in any other window closes the wheel; the event is never consumed.
    if (control && window != control->Window())
        CloseCurrentMenu();
    return eventNotHandledErr;
}

OSStatus orbimenuMgr::DoHotKeyPressed(PPx::SysCarbonEvent&, const EventHotKeyID&)
{
    // Claims the Escape key only when something was closed.
    return CloseCurrentMenu() ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

OSStatus orbimenuMgr::DoAppFrontSwitched(PPx::SysCarbonEvent&)
{
    CloseCurrentMenu();
    return noErr;
}

OSStatus orbimenuMgr::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'clos'>)
{
    CloseCurrentMenu();
    return noErr;
}

OSStatus orbimenuMgr::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'pIns'>)
{
    return orbimenu::ReinstallPluginsCmd();
}

OSStatus orbimenuMgr::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'pref'>)
{
    CFURLRef bundleURL = CFBundleCopyBundleURL(qvx::GetBundle().Get());
    PPx::ThrowIfNilCF(bundleURL);
    PPx::CFURL url(bundleURL, PPx::retain_No);
    const PPx::CFString extension(CFURLCopyPathExtension(url.Get()), PPx::retain_No);
    // Example: a bundle at A.app/Contents/MacOS/B.app loses three path components and opens A.app;
    // a bundle without an extension is opened itself.
    if (!extension.IsEmpty())
        // The launcher application lies in the MacOS folder of the configuration application.
        for (int i = 0; i < 3; ++i) {
            CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url.Get());
            PPx::ThrowIfNilCF(parent);
            url = PPx::CFURL(parent, PPx::retain_No);
        }
    return LSOpenCFURLRef(url.Get(), nullptr);
}

OSStatus orbimenuMgr::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'FBCK'>)
{
    const PPx::CFString text(
        CFBundleCopyLocalizedString(qvx::GetBundle().Get(), CFSTR("FeedbackURL"), CFSTR("FeedbackURL"), nullptr),
        PPx::retain_No);
    // Throws when the localized string is no valid URL; held releases the URL on return.
    CFURLRef url = CFURLCreateWithString(nullptr, text.Get(), nullptr);
    PPx::ThrowIfNilCF(url);
    const PPx::CFURL held(url, PPx::retain_No);
    return LSOpenCFURLRef(url, nullptr);
}

OSStatus orbimenuMgr::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'ABOU'>)
{
    // An existing About box is shown again instead of building a second one.
    if (orbimenuMgr::sAboutBox) {
        orbimenuMgr::sAboutBox->Show(true, Trelvo::Hudlet::kNoFade);
        return noErr;
    }
    CGImageRef splash = LoadPNGImage(CFSTR("OMSplash"));
    auto window = std::make_unique<Trelvo::HudletMac>(Trelvo::Hudlet::kLastPosition, splash, false);
    CGImageRelease(splash);

    class Monitor : public Trelvo::HudletMonitor {
        // Closing schedules the clear for the next loop pass instead of clearing here.
        void HudletClosed() override { DeferredAboutBoxClear::Schedule(mHudlet); }
    };
    window->SetMonitor(new Monitor);
    RepositionWindow(window->GetWindow(), nullptr, kWindowCenterOnMainScreen);
    window->Show(true, Trelvo::Hudlet::kNoFade);
    window->AddBehavior(Trelvo::Hudlet::kCloseOnClick);
    window->SetDisplayState(Trelvo::Hudlet::kTextView);
    // Stored only after setup, so a throw above frees the window through its unique_ptr.
    orbimenuMgr::sAboutBox = std::move(window);
    return noErr;
}

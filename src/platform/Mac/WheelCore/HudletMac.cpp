// Construction from the nib template, showing and hiding, placement and the saved position,
// the close notice, behaviours and destruction.
#include "HudletMac.h"

#include "Behaviors.h"
#include "HudletSupport.h"

#include <QvxWindowUtils.h>

#include <IconUtils.h>
#include "NotifyMonitor.h"

#include <CFUtils.h>

#include <algorithm>
#include <cmath>

namespace Trelvo {

namespace {

// Top and left used, and saved, when no position has been stored.
constexpr SInt16 kDefaultPosition = 500;

// Disposes the template window when Initialize ends, also on an exception, after its controls have
// been moved into the hudlet.
struct TemplateWindow {
    WindowRef window;
    ~TemplateWindow() { DisposeWindow(window); }
};

}

// Every public constructor goes through this one, so mWindow is never null afterwards.
HudletMac::HudletMac(WindowClass windowClass)
{
    mWindow = qvx::CreateOverlayWindow(kWindowStandardHandlerAttribute | kWindowCompositingAttribute, initialRect,
        windowClass);
    if (!mWindow)
        throw PPx::OSError(paramErr, "CreateCustomWindow failed");
}

HudletMac::HudletMac(Point where, CFStringRef label, SInt32 value, SInt32 minimum, SInt32 maximum)
    : HudletMac(kFloatingWindowClass)
{
    // A null picture makes Initialize load the default 'feedback' picture.
    Initialize(nullptr, 1.0f, where);
    SetLabel(label);
    SetValueAndRange(value, minimum, maximum);
}

#if !TRELVO_HUDLET_PLUGIN_COPY
HudletMac::HudletMac(Point where, CGImageRef picture, bool utility)
    : HudletMac(utility ? kUtilityWindowClass : kFloatingWindowClass)
{
    Initialize(picture, 1.0f, where);
    SetLabel(nullptr);
    // Picture windows start at 50 in the range 0–100 with no label.
    SetValueAndRange(50, 0, 100);
}
#endif

HudletMac::HudletMac(Point where, CFStringRef pictureName, bool utility)
    : HudletMac(utility ? kUtilityWindowClass : kFloatingWindowClass)
{
    CFUtils::CGImage picture(LoadPNGImage(pictureName, FeedbackBundle()));
    Initialize(picture.AsConstRef(), 1.0f, where);
    SetDisplayState(kTextView);
}

HudletMac::~HudletMac()
{
    // Show may throw, and the destructor must not.
    try {
        Show(false, kFade);
    } catch (...) {
        // Going away regardless.
    }
    // The window is disposed only after hot keys and pending notices are gone, and the window
    // group is released last.
    UnregisterHotKeys();
    mNotices.clear();
    DisposeWindow(mWindow);
    mAttachment.reset();
}

void HudletMac::Initialize(CGImageRef picture, float alpha, Point where)
{
    SetName(CFSTR(""));
    CFBundleRef bundle = FeedbackBundle();
    PPx::SysNib nib(CFSTR("CorvantFeedback"), bundle);
    TemplateWindow feedback { nib.CreateWindow(CFSTR("Window")) };

    EventTargetRef target = GetWindowEventTarget(mWindow);
    // The 'FBsh' command is sent by Show, and 'Clos' is handled to give the close notice.
    WindowHidingDoer::Install(target);
    WindowShowingDoer::Install(target);
    HotKeyPressedDoer::Install(target);
    WindowHandleContentClickDoer::Install(target);
    SpecificCommandDoer<'FBsh'>::Install(target);
    SpecificCommandDoer<'Clos'>::Install(target);
    // Clears the hide-on-full-screen attribute.
    ChangeWindowAttributes(mWindow, 0, kWindowHideOnFullScreenAttribute);

    // Owns a loaded default picture for the rest of Initialize so the pointer stays valid.
    CFUtils::CGImage feedbackPicture;
    if (!picture) {
        feedbackPicture = LoadPNGImage(CFSTR("feedback"), bundle);
        picture = feedbackPicture.AsConstRef();
    }

    Rect bounds {};
    GetWindowBounds(feedback.window, kWindowStructureRgn, &bounds);
    const SInt16 width = SInt16(bounds.right - bounds.left);
    const SInt16 height = SInt16(bounds.bottom - bounds.top);
    // The window takes the template's size at `where`, or the picture's size when there is one: a
    // 200×80 picture at v 100, h 50 gives bounds 100, 50, 180, 250.
    bounds = Rect { where.v, where.h, SInt16(where.v + height), SInt16(where.h + width) };
    if (picture) {
        bounds.right = SInt16(bounds.left + CGImageGetWidth(picture));
        bounds.bottom = SInt16(bounds.top + CGImageGetHeight(picture));
    }
    SetWindowBounds(mWindow, kWindowStructureRgn, &bounds);
    // The template gets the same bounds, so layouts set in TreatControl against its root, such as
    // centring 'carr', use the final size.
    SetWindowBounds(feedback.window, kWindowStructureRgn, &bounds);

    HIViewRef hudletRoot = HIViewGetRoot(mWindow);
    for (ControlIterator it(feedback.window); !it.Done();) {
        HIViewRef control = *it;
        ControlID id {};
        GetControlID(control, &id);
        // Every control carries this HudletMac in its reference.
        SetControlReference(control, reinterpret_cast<SRefCon>(this));
        TreatControl(control, id.signature, picture, alpha);
        // Only top-level controls are moved, and their subviews come with them. The iterator
        // advances before the move so it keeps walking the template.
        if (HIViewGetSuperview(control) == it.Root()) {
            it.Next();
            HIViewAddSubview(hudletRoot, control);
            // The template's content view only holds the controls: clicks on it belong to the window.
            if (id.signature == kHIViewWindowContentID.signature && id.id == kHIViewWindowContentID.id)
                HIViewChangeFeatures(control, kHIViewFeatureIgnoresClicks, 0);
        } else {
            it.Next();
        }
    }
}

void HudletMac::TreatControl(HIViewRef control, OSType signature, CGImageRef picture, float alpha)
{
    switch (signature) {
    case 'sldr':
        // Slots in mViews are filled for the slider, arrows, edit field and label only; operator[]
        // and the display code look them up there.
        InstallControlHandlers(control, false, true);
        SetControlAction(control, ValueChangeProc);
        mViews[kSlider] = control;
        break;
    case 'larr': {
        static const EventTypeSpec track { kEventClassControl, kEventControlTrack };
        // The arrows get a track handler only, with no draw or click handler.
        InstallEventHandler(GetControlEventTarget(control), HandleControlEvent, 1, &track, this, nullptr);
        SetControlAction(control, ValueChangeProc);
        mViews[kArrows] = control;
        break;
    }
    case 'etxt':
        // The number field only shows the value and takes no input.
        DisableControl(control);
        mViews[kEditField] = control;
        break;
    case 'stxt':
        InstallControlHandlers(control, true, true);
        HIViewChangeFeatures(control, 0, kHIViewFeatureIgnoresClicks);
        mViews[kLabel] = control;
        break;
    case 'text':
        InstallControlHandlers(control, false, true);
        HIViewChangeFeatures(control, 0, kHIViewFeatureIgnoresClicks);
        break;
    case 'imag':
        // Without a picture the image view is left as the template made it.
        if (picture) {
            InstallControlHandlers(control, false, true);
            HIViewChangeFeatures(control, 0, kHIViewFeatureIgnoresClicks);
            HIImageViewSetAlpha(control, alpha);
            HIImageViewSetImage(control, picture);
        }
        break;
    case 'mnav':
        InstallControlHandlers(control, false, true);
        break;
    case 'carr': {
        InstallControlHandlers(control, false, true);
        HILayoutInfo layout {};
        layout.version = kHILayoutInfoVersionZero;
        HIViewRef templateRoot = HIViewGetRoot(GetControlOwner(control));
        // The wait indicator is centred on the template's root on both axes.
        layout.position.x = HIAxisPosition { templateRoot, kHILayoutPositionCenter, 0 };
        layout.position.y = HIAxisPosition { templateRoot, kHILayoutPositionCenter, 0 };
        HIViewSetLayoutInfo(control, &layout);
        HIViewApplyLayout(control);
        break;
    }
    case 'upan':
        HIViewChangeFeatures(control, kHIViewFeatureIgnoresClicks, 0);
        break;
    default:
        break;
    }
}

// Handlers installed on a control end with it.
void HudletMac::InstallControlHandlers(HIViewRef control, bool draw, bool clickAndTrack)
{
    std::vector<EventTypeSpec> types;
    // Drawing is handled only on request; click and track always come as a pair.
    if (draw)
        types.push_back({ kEventClassControl, kEventControlDraw });
    if (clickAndTrack) {
        types.push_back({ kEventClassControl, kEventControlClick });
        types.push_back({ kEventClassControl, kEventControlTrack });
    }
    InstallEventHandler(GetControlEventTarget(control), HandleControlEvent, types.size(), types.data(), this, nullptr);
}

OSStatus HudletMac::HandleControlEvent(EventHandlerCallRef callRef, EventRef event, void* window)
{
    // The user data is the HudletMac installed by InstallControlHandlers or TreatControl.
    auto* self = static_cast<HudletMac*>(window);
    PPx::SysCarbonEvent wrapped(event, callRef);
    try {
        ControlRef control = wrapped.GetParameter<ControlRef>(kEventParamDirectObject, typeControlRef);
        HIPoint where {};
        // Location and modifiers are optional and stay zero when the event lacks them.
        wrapped.TryGetParameter(kEventParamWindowMouseLocation, typeHIPoint, where);
        UInt32 modifiers = 0;
        wrapped.TryGetParameter(kEventParamKeyModifiers, typeUInt32, modifiers);
        switch (GetEventKind(event)) {
        case kEventControlDraw:
            return self->DoControlDraw(wrapped, control,
                wrapped.GetParameter<CGContextRef>(kEventParamCGContextRef, typeCGContextRef));
        case kEventControlClick:
            return self->DoControlClick(wrapped, control, where, modifiers);
        case kEventControlTrack:
            return self->DoControlTrack(wrapped, control, where, modifiers);
        default:
            return eventNotHandledErr;
        }
    } catch (const PPx::OSError& error) {
        // Framework errors become their status, and anything else becomes eventInternalErr, so no
        // exception leaves the callback.
        return error.GetStatus();
    } catch (...) {
        return eventInternalErr;
    }
}

void HudletMac::SetName(const CFStringRef& name) { SetWindowTitleWithCFString(mWindow, name); }

bool HudletMac::IsShown() const { return IsWindowVisible(mWindow); }

void HudletMac::Show(bool show, TransitionEffect effect) const
{
    // Nothing happens when the window is already in the wanted state, so 'FBsh' goes out only on a
    // real show.
    if (IsShown() == show)
        return;
    if (show)
        PPx::EventUtils::SendCommandID('FBsh', GetWindowEventTarget(mWindow), kEventTargetSendToAllHandlers);
    if (effect == kNoFade)
        ShowHide(mWindow, show);
    else
        TransitionWindow(mWindow, kWindowFadeTransitionEffect,
            show ? kWindowShowTransitionAction : kWindowHideTransitionAction, nullptr);
    // Hiding drops the activation handlers and saves preferences; showing installs them, so the
    // window follows the application's activation only while shown.
    if (!show) {
        RemoveActivationHandlers();
        SynchronizePrefs(mWindow);
    } else {
        auto* self = const_cast<HudletMac*>(this);
        self->AppActivatedDoer::Install(GetApplicationEventTarget());
        // The handler is kept in a mutable member so RemoveActivationHandlers can take it off
        // later, even from const methods.
        appActivated = std::move(self->AppActivatedDoer::Handler());
        self->AppDeactivatedDoer::Install(GetApplicationEventTarget());
        appDeactivated = std::move(self->AppDeactivatedDoer::Handler());
    }
}

void HudletMac::RemoveActivationHandlers() const
{
    appActivated.Remove();
    appDeactivated.Remove();
}

OSStatus HudletMac::DoAppActivated(PPx::SysCarbonEvent&)
{
    // Returns not handled so other activation handlers still run.
    ShowWindow(mWindow);
    return eventNotHandledErr;
}

OSStatus HudletMac::DoAppDeactivated(PPx::SysCarbonEvent&)
{
    HideWindow(mWindow);
    return eventNotHandledErr;
}

OSStatus HudletMac::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'FBsh'>)
{
    Rect bounds {};
    GetWindowBounds(mWindow, kWindowStructureRgn, &bounds);
    // A window still at kLastPosition goes to the saved position. When none is stored, 500,500 is
    // saved and used.
    if (bounds.top == kLastPosition.v && bounds.left == kLastPosition.h) {
        const auto top = ReadPrefsInteger(mWindow, kTopEdgePosition);
        const auto left = ReadPrefsInteger(mWindow, kLeftEdgePosition);
        if (top && left) {
            MoveWindowStructure(mWindow, SInt16(*left), SInt16(*top));
        } else {
            WritePrefsInteger(mWindow, kTopEdgePosition, kDefaultPosition);
            WritePrefsInteger(mWindow, kLeftEdgePosition, kDefaultPosition);
            MoveWindowStructure(mWindow, kDefaultPosition, kDefaultPosition);
        }
    }
    // Moves the window onto a screen even if it does not fit.
    ConstrainWindowToScreen(mWindow, kWindowStructureRgn, kWindowConstrainMoveRegardlessOfFit, nullptr, nullptr);
    return eventNotHandledErr;
}

OSStatus HudletMac::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Clos'>)
{
    // The monitor is told later through a notice installed on the current event loop. The
    // generation is recorded so a notice for a replaced monitor is ignored.
    RemoveActivationHandlers();
    if (mMonitor) {
        auto notice = std::make_unique<NotifyMonitor>(*this, mMonitor.get(), mMonitorGeneration);
        notice->Install(GetCurrentEventLoop(), 0, 0);
        mNotices.push_back(std::move(notice));
    }
    SynchronizePrefs(mWindow);
    // Not handled, so the usual close handling still follows.
    return eventNotHandledErr;
}

void HudletMac::NoticeFired(NotifyMonitor* notice)
{
    HudletMonitor* monitor = notice->monitor;
    // Read before erasing, because erasing destroys the notice.
    const bool stillOurs = monitor == mMonitor.get() && notice->generation == mMonitorGeneration;
    // The notice goes first: the monitor may delete this window.
    std::erase_if(mNotices, [notice](const auto& held) { return held.get() == notice; });
    if (stillOurs)
        monitor->HudletClosed();
}

OSStatus HudletMac::DoWindowHandleContentClick(PPx::SysCarbonEvent& event, WindowRef, HIPoint, UInt32)
{
    HIPoint global {};
    // The global mouse location; it stays at zero when the event lacks it.
    event.TryGetParameter(kEventParamMouseLocation, typeHIPoint, global);
    DragAndSavePosition(global);
    return noErr;
}

void HudletMac::DragAndSavePosition(CGPoint where)
{
    // After the drag the new top-left corner is saved as the window's position.
    DragWindow(mWindow, Point { SInt16(where.y), SInt16(where.x) }, nullptr);
    Rect bounds {};
    GetWindowBounds(mWindow, kWindowStructureRgn, &bounds);
    WritePrefsShort(mWindow, kTopEdgePosition, bounds.top);
    WritePrefsShort(mWindow, kLeftEdgePosition, bounds.left);
}

#if !TRELVO_HUDLET_PLUGIN_COPY
void HudletMac::AttachTo(WindowRef other)
{
    WindowGroupRef group = nullptr;
    // If the group cannot be made, the windows stay independent.
    if (CreateWindowGroup(kWindowsTogether, &group) != noErr)
        return;
    // The new group nests in the other window's group and holds both windows.
    SetWindowGroupParent(group, GetWindowGroup(other));
    SetWindowGroup(mWindow, group);
    SetWindowGroup(other, group);
    // mAttachment owns the group, and GroupRelease releases it.
    mAttachment.reset(group);
}
#endif

void HudletMac::AddBehavior(Behavior behavior)
{
    // Each behaviour deletes itself when the window closes.
    switch (behavior) {
    case kCloseWidget:
        new CloseWidget(mWindow);
        break;
    case kCloseOnClick:
        new CloseOnClick(mWindow);
        break;
    case kLevercastGraphic:
        new LevercastGraphic(mWindow);
        break;
    // Other behaviour values add nothing.
    default:
        break;
    }
}

}

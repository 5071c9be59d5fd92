// The value and its three controls, the attribute menu, the Ctrl-Tab hot keys, tracking presses
// on the window's controls and drawing the label.
#include "HudletMac.h"

#include <FlatPopup.h>
#include "HudletSupport.h"

#include <QvxUtils.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Trelvo {

namespace {

using Attribute = CommandSet::c_CommandType::c_DynamicAttribute;

// Creator and tag of the arrows' property that holds the last value the monitor accepted, used to
// roll back a refused change.
constexpr OSType kZulCreator = 'zul!';
constexpr OSType kPreviousValueTag = 'prev';
// Virtual key code of the Tab key.
constexpr UInt32 kTabKey = 48;

struct HotKeyEntry {
    UInt32 keyCode;
    UInt32 modifiers;
};
// Ctrl-Tab moves forward and Ctrl-Shift-Tab moves back. The key code and modifiers double as the
// hot key's signature and id, which DoHotKeyPressed reads back.
constexpr HotKeyEntry hotKeyID[] = { { kTabKey, controlKey }, { kTabKey, controlKey | shiftKey } };

// Arithmetic is done in long long and pinned to the SInt32 range, so INT_MAX + 1 gives INT_MAX.
SInt32 Clamped(long long value) { return SInt32(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// A view's frame in the window's coordinates.
HIRect FrameInWindow(HIViewRef view)
{
    HIRect frame {};
    HIViewGetFrame(view, &frame);
    // A null destination view converts the rectangle from the superview into the window's
    // coordinates.
    HIViewConvertRect(&frame, HIViewGetSuperview(view), nullptr);
    return frame;
}

bool IsAttributeItem(MenuRef menu, MenuItemIndex item)
{
    MenuCommand command = 0;
    URefCon refCon = 0;
    GetMenuItemCommandID(menu, item, &command);
    GetMenuItemRefCon(menu, item, &refCon);
    // Attribute items carry no command but an attribute pointer in their refcon. Command items
    // carry a command ID, and separators carry neither.
    return command == 0 && refCon != 0;
}

PPx::CFString Title(ControlRef control)
{
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(control, &title);
    return PPx::CFString(title, PPx::retain_No);
}

}

// Value.

void HudletMac::SetRange(SInt32 minimum, SInt32 maximum)
{
    // The slider and the arrows share one range, so a value pinned by one is valid for the other.
    if (mViews[kSlider])
        SetControl32BitMinimum(mViews[kSlider], minimum);
    if (mViews[kArrows])
        SetControl32BitMinimum(mViews[kArrows], minimum);
    if (mViews[kSlider])
        SetControl32BitMaximum(mViews[kSlider], maximum);
    if (mViews[kArrows])
        SetControl32BitMaximum(mViews[kArrows], maximum);
}

void HudletMac::SetValue(SInt32 value)
{
    if (!mViews[kArrows])
        return;
    SetControl32BitValue(mViews[kArrows], value);
    // Runs the change path with no part, so the slider, the edit field, the monitor and the stored
    // previous value all follow the new value.
    ValueChangeProc(mViews[kArrows], kControlNoPart);
}

SInt32 HudletMac::GetValue() const { return mViews[kArrows] ? GetControl32BitValue(mViews[kArrows]) : 0; }

void HudletMac::ValueChangeProc(ControlRef control, ControlPartCode part)
{
    // The control's reference holds the owning HudletMac. Controls without one are ignored.
    auto* self = reinterpret_cast<HudletMac*>(GetControlReference(control));
    if (!self)
        return;
    // Read as long long so that ++ at INT_MAX or -- at INT_MIN cannot overflow before clamping.
    long long v = GetControl32BitValue(control);
    switch (part) {
    case kControlUpButtonPart:
        ++v;
        break;
    case kControlDownButtonPart:
        --v;
        break;
    case kControlNoPart:
    case kControlIndicatorPart:
        break;
    default:
        // Any other part, such as a page area, changes nothing.
        return;
    }
    // An indicator drag comes from the slider, so the arrows follow it. In every other case the
    // control is the arrows and the slider follows.
    ControlRef partner = part == kControlIndicatorPart ? self->mViews[kArrows] : self->mViews[kSlider];
    ControlRef arrows = self->mViews[kArrows];
    if (!partner || !arrows)
        return;
    SetControl32BitValue(control, Clamped(v));
    SetControl32BitValue(partner, Clamped(v));
    // Read back from the arrows, so any pinning to the control's range is what the monitor and the
    // field see.
    const SInt32 value = GetControl32BitValue(arrows);

    // A refused value is rolled back to the last accepted one when one has been stored. The field
    // and the stored value keep the old state in either case.
    if (self->mMonitor && !self->mMonitor->NewValue(value)) {
        SInt32 previous = 0;
        if (GetControlProperty(arrows, kZulCreator, kPreviousValueTag, sizeof previous, nullptr, &previous) == noErr) {
            SetControl32BitValue(control, previous);
            SetControl32BitValue(partner, previous);
        }
        return;
    }
    if (ControlRef field = self->mViews[kEditField]) {
        // Sixteen bytes hold any int with its sign and terminator, for example "-2147483648".
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(value));
        PPx::CFString string(text);
        CFStringRef ref = string.Get();
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof ref, &ref);
        HIViewSetNeedsDisplay(field, true);
    }
    // Stored only after acceptance, so this is the value the next refusal restores.
    SetControlProperty(arrows, kZulCreator, kPreviousValueTag, sizeof value, &value);
}

CGRect HudletMac::ThumbBounds() const
{
    return SliderThumb(mViews[kSlider]);
}

void HudletMac::CenterThumb(const CGPoint& where) const
{
    ControlRef slider = mViews[kSlider];
    if (!slider)
        return;
    const CGRect thumb = ThumbBounds();
    const HIRect frame = FrameInWindow(slider);
    // Example: slider frame x 20 and thumb x 44, width 12, give cx = 20 + 44 + 6 = 70. A point at
    // x 300 then moves the window's left edge to 230.
    const int cx = int(frame.origin.x) + int(thumb.origin.x) + int(thumb.size.width) / 2;
    const int cy = int(frame.origin.y) + int(thumb.origin.y) + int(thumb.size.height) / 2;
    MoveWindow(mWindow, SInt16(std::trunc(where.x - cx)), SInt16(std::trunc(where.y - cy)), true);
}

void HudletMac::Track(CGPoint where, UInt16 modifiers)
{
    Show(true, kNoFade);
    ControlRef slider = mViews[kSlider];
    if (!slider)
        return;
    // The button bit in these modifiers makes TrackSlider skip its jump to the click position.
    const UInt32 pressed = UInt32(modifiers) | btnState;
    // The press the system would start on the slider: its track event, as for a real click.
    PPx::SysCarbonEvent track(kEventClassControl, kEventControlTrack);
    track.SetParameter(kEventParamDirectObject, typeControlRef, slider);
    const HIPoint global { std::trunc(where.x), std::trunc(where.y) };
    track.SetParameter(kEventParamMouseLocation, typeHIPoint, global);
    track.SetParameter(kEventParamKeyModifiers, typeUInt32, pressed);
    // A visible slider gets the track event through its own target, where DoControlTrack passes it
    // on to TrackPress. A hidden one is tracked directly.
    if (IsLatentlyVisible(slider))
        track.SendTo(GetControlEventTarget(slider));
    else
        TrackPress(track, slider, where, pressed);
}

// Label and enabling.

void HudletMac::SetLabel(const CFStringRef& label)
{
    ControlRef view = mViews[kLabel];
    if (!view)
        return;
    PPx::CFString title;
    // A null label clears the title. Otherwise the label gains a trailing space, which the repeat
    // check in DoControlDraw allows for with its +1.
    if (label) {
        // A mutable copy is adopted without an extra retain, so Append can change it and it is
        // released once.
        title = PPx::CFString(CFStringCreateMutableCopy(nullptr, 0, label), PPx::retain_No);
        title.Append(CFSTR(" "));
    }
    SetControlTitleWithCFString(view, title.Get());
    RedrawLabel();
}

void HudletMac::RedrawLabel() const
{
    if (mViews[kLabel])
        HIViewSetNeedsDisplay(mViews[kLabel], true);
}

void HudletMac::IsEnabled(bool enable, Element element)
{
    // kAllElements addresses the window's root view, so it enables or disables every control at
    // once.
    HIViewRef view = element == kAllElements ? HIViewGetRoot(mWindow) : (*this)[UInt16(element)];
    if (!view || bool(IsControlEnabled(view)) == enable)
        return;
    HIViewSetEnabled(view, enable);
}

bool HudletMac::IsEnabled(Element element) const
{
    HIViewRef view = element == kAllElements ? HIViewGetRoot(mWindow) : (*this)[UInt16(element)];
    return view && IsControlEnabled(view);
}

// Attributes.

void HudletMac::AddAttribute(const Attribute& attribute)
{
    // The menu is made with the first attribute and keeps a font size of 10.
    if (!mAttributesMenu.AsConstRef()) {
        MenuRef menu = nullptr;
        if (CreateNewMenu(0, 0, &menu) == noErr) {
            mAttributesMenu = menu;
            SetMenuFont(menu, 0, 10);
        }
    }
    // A description, when set, is shown in place of the attribute's name.
    const std::wstring& text = attribute.isset_Description() ? attribute.get_Description() : attribute.get_Attribute();
    PPx::CFString name = qvx::CFFromWide(text);
    PPx::ThrowIfNilCF(name.Get());
    MenuRef menu = mAttributesMenu.AsConstRef();
    MenuItemIndex index = 0;
    if (AppendMenuItemTextWithCFString(menu, name.Get(), 0, 0, &index) == noErr)
        SetMenuItemRefCon(menu, index, const_cast<Attribute*>(&attribute));
}

void HudletMac::AddToAttributeMenu(const CFStringRef& text, UInt32 commandID)
{
    MenuRef menu = mAttributesMenu.AsConstRef();
    if (!menu)
        return;
    const UInt16 count = CountMenuItems(menu);
    // A separator is put in only when the last item is an attribute, so it comes once between the
    // attributes and the commands that follow them.
    if (count > 0 && IsAttributeItem(menu, count))
        AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, nullptr);
    AppendMenuItemTextWithCFString(menu, text, 0, commandID, nullptr);
}

bool HudletMac::SetAttribute(UInt16 index)
{
    MenuRef menu = mAttributesMenu.AsConstRef();
    // Indices are 1-based. Zero, the current attribute and any index past the end are rejected.
    if (index == 0 || !menu || index == mAttribute || index > CountMenuItems(menu))
        return false;
    URefCon refCon = 0;
    GetMenuItemRefCon(menu, index, &refCon);
    // Separators and command items have no refcon and cannot become the attribute.
    if (!refCon)
        return false;
    // The monitor may veto the change, which leaves both the index and the label as they were.
    if (mMonitor && !mMonitor->ChangeAttribute(*reinterpret_cast<const Attribute*>(refCon)))
        return false;
    mAttribute = index;
    RedrawLabel();
    return true;
}

void HudletMac::ResetAttributes()
{
    // Zero means no attribute chosen yet. DoControlDraw chooses item 1 again once a new menu
    // exists.
    mAttribute = 0;
    mAttributesMenu = nullptr;
    RedrawLabel();
}

// Hot keys.

void HudletMac::RegisterHotKeys()
{
    // Registered once per showing. UnregisterHotKeys empties the vector when the window hides.
    if (!mHotKeys.empty())
        return;
    MenuRef menu = mAttributesMenu.AsConstRef();
    for (const HotKeyEntry& entry : hotKeyID) {
        // Both entries are Tab keys, so none are registered unless the menu offers more than one
        // item.
        if (entry.keyCode == kTabKey && !(menu && CountMenuItems(menu) > 1))
            continue;
        // The placeholder is the slot the registration writes its reference into. A failed
        // registration leaves null, which unregistering skips.
        mHotKeys.push_back(nullptr);
        RegisterEventHotKey(entry.keyCode, entry.modifiers, EventHotKeyID { entry.keyCode, entry.modifiers },
            GetWindowEventTarget(mWindow), 0, &mHotKeys.back());
    }
}

void HudletMac::UnregisterHotKeys()
{
    while (!mHotKeys.empty()) {
        if (mHotKeys.back())
            UnregisterEventHotKey(mHotKeys.back());
        mHotKeys.pop_back();
    }
}

OSStatus HudletMac::DoHotKeyPressed(PPx::SysCarbonEvent&, const EventHotKeyID& id)
{
    MenuRef menu = mAttributesMenu.AsConstRef();
    // Only Tab hot keys on a shown window with a menu are acted on.
    if (!IsShown() || id.signature != kTabKey || !menu)
        return eventNotHandledErr;
    const UInt16 n = CountMenuItems(menu);
    const bool backwards = (id.id & shiftKey) != 0;
    UInt16 i = mAttribute;
    // At most one round: a menu without attribute items must not spin.
    for (unsigned steps = 0; steps <= n; ++steps) {
        // Example: four items, attributes at 1 and 2, a separator at 3 and a command at 4. Going
        // forward from 2 visits 3, then 4, then wraps to 1 and stops. Going backward from 1 wraps
        // to 4, then visits 3, then stops at 2.
        i = UInt16(UInt16(backwards ? i - 1 : i + 1) % (n + 1));
        if (i == 0)
            i = backwards ? n : 1;
        if (IsAttributeItem(menu, i) || i == mAttribute)
            break;
    }
    // If the loop came back to the current attribute, SetAttribute rejects it and nothing changes.
    SetAttribute(i);
    return eventNotHandledErr;
}

OSStatus HudletMac::DoWindowShowing(PPx::SysCarbonEvent&, WindowRef)
{
    // Hot keys are registered only when the window shows in the normal display state.
    if (GetDisplayState(false) == kNormal)
        RegisterHotKeys();
    return eventNotHandledErr;
}

OSStatus HudletMac::DoWindowHiding(PPx::SysCarbonEvent&, WindowRef)
{
    UnregisterHotKeys();
    return eventNotHandledErr;
}

// Presses on the controls.

OSStatus HudletMac::DoControlClick(PPx::SysCarbonEvent& event, ControlRef control, HIPoint, UInt32 modifiers)
{
    HIPoint global {};
    // A missing location leaves the point at zero. Both clicks and tracks end in TrackPress.
    event.TryGetParameter(kEventParamMouseLocation, typeHIPoint, global);
    return TrackPress(event, control, global, modifiers);
}

OSStatus HudletMac::DoControlTrack(PPx::SysCarbonEvent& event, ControlRef control, HIPoint, UInt32 modifiers)
{
    HIPoint global {};
    event.TryGetParameter(kEventParamMouseLocation, typeHIPoint, global);
    return TrackPress(event, control, global, modifiers);
}

OSStatus HudletMac::TrackPress(PPx::SysCarbonEvent& event, ControlRef control, CGPoint where, UInt32 modifiers)
{
    MenuRef menu = mAttributesMenu.AsConstRef();
    // With one item or fewer, or while disabled, a press on the label falls through the chain to
    // PassToWindow.
    if (control == mViews[kLabel] && IsEnabled(kAllElements) && menu && CountMenuItems(menu) > 1)
        TrackLabel(control);
    else if (control == mViews[kArrows])
        TrackArrows(event, control, where, modifiers);
    else if (control == mViews[kSlider])
        TrackSlider(control, where, modifiers);
    else
        PassToWindow(control, where);
    return noErr;
}

void HudletMac::TrackLabel(ControlRef label)
{
    MenuRef menu = mAttributesMenu.AsConstRef();
    const UInt16 chosen = TrackFlatPopupMenu(menu, CGPointMake(0, 0), mAttribute, label);
    MenuCommand command = 0;
    // A zero choice, meaning nothing was chosen, reaches SetAttribute, which rejects it.
    if (chosen && GetMenuItemCommandID(menu, chosen, &command) == noErr && command != 0) {
        // A command item is no attribute: its owner gets the command as a command event.
        PPx::SysCarbonEvent process(kEventClassCommand, kEventCommandProcess);
        HICommand hiCommand {};
        hiCommand.commandID = command;
        process.SetParameter(kEventParamDirectObject, typeHICommand, hiCommand);
        process.SendTo(GetWindowEventTarget(mWindow));
        return;
    }
    SetAttribute(chosen);
}

void HudletMac::TrackArrows(PPx::SysCarbonEvent& event, ControlRef arrows, CGPoint where, UInt32 modifiers)
{
    if (!IsEnabled(kAllElements)) {
        SysBeep(1);
        return;
    }
    // A refused stream ignores the press. An accepted one is always closed by
    // NewValueStreamFinished.
    if (mMonitor && !mMonitor->BeginNewValueStream(HudletMonitor::kArrowsStream))
        return;
    // Other handlers get the press first. If none handles it, the toolkit tracks the arrows with
    // their action procedure, which takes the point in vertical-then-horizontal order.
    if (event.CallNextHandler() == eventNotHandledErr)
        HandleControlClick(arrows, Point { SInt16(where.y), SInt16(where.x) }, modifiers, GetControlAction(arrows));
    if (mMonitor)
        mMonitor->NewValueStreamFinished();
}

void HudletMac::TrackSlider(ControlRef slider, CGPoint where, UInt32 modifiers)
{
    const SInt32 s = GetValue();
    if (!IsEnabled(kAllElements)) {
        SysBeep(1);
        return;
    }
    if (mMonitor && !mMonitor->BeginNewValueStream(HudletMonitor::kSliderStream))
        return;
    const SInt32 h = SInt32(std::trunc(where.x));
    SInt32 lastH = h;
    const SInt32 minimum = GetControl32BitMinimum(mViews[kArrows]);
    const SInt32 maximum = GetControl32BitMaximum(mViews[kArrows]);

    // A plain click off the thumb jumps the value in proportion to the click's position. Example:
    // slider left 100, width 200, range 0..1000 and h 150 give 250.
    if (!(modifiers & btnState) && GetValue() == s) {
        Rect structure {};
        GetWindowBounds(mWindow, kWindowStructureRgn, &structure);
        HIRect bounds = FrameInWindow(slider);
        // The structure origin turns window coordinates into global ones, so they compare with
        // where.x.
        bounds.origin.x += structure.left;
        bounds.origin.y += structure.top;
        const CGRect thumb = CGRectOffset(ThumbBounds(), bounds.origin.x, bounds.origin.y);
        if (!(h > CGRectGetMinX(thumb) && h < CGRectGetMaxX(thumb)) && bounds.size.width > 0) {
            const float left = float(bounds.origin.x), right = float(bounds.origin.x + bounds.size.width);
            const float jump = float(minimum) + (float(maximum) - float(minimum)) * (float(h) - left) / (right - left);
            SetValue(Clamped(static_cast<long long>(jump)));
        }
    }

    const SInt32 v = GetValue();
    // The drag speed is fixed at the press by the value then: 150 gives 1 and 300 gives 2, 800
    // gives 5 and larger values give 10.
    const SInt32 factor = v <= 200 ? 1 : v <= 500 ? 2 : v <= 1000 ? 5 : 10;
    Point mouse {};
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp) {
        TrackMouseLocation(nullptr, &mouse, &result);
        if (result != kMouseTrackingMouseDragged && result != kMouseTrackingMouseMoved)
            continue;
        const SInt32 d = mouse.h - lastH;
        // Every two pixels move by one factor. For example, d = 5 with factor 2 gives 4. A
        // one-pixel move gives zero and leaves lastH alone, so small moves add up.
        const SInt32 step = factor * (std::abs(d) / 2) * (d < 0 ? -1 : 1);
        if (step != 0) {
            SetValue(Clamped(static_cast<long long>(GetValue()) + step));
            lastH = mouse.h;
        }
    }
    if (mMonitor)
        mMonitor->NewValueStreamFinished();
}

void HudletMac::PassToWindow(ControlRef control, CGPoint where)
{
    // Presses on any other control reach the owning window as a content click at the same point.
    WindowRef window = GetControlOwner(control);
    PPx::SysCarbonEvent click(kEventClassWindow, kEventWindowHandleContentClick);
    click.SetParameter(kEventParamDirectObject, typeWindowRef, window);
    click.SetParameter(kEventParamMouseLocation, typeHIPoint, HIPoint(where));
    click.SendTo(GetWindowEventTarget(window));
}

// The label: its title, then the current attribute, as a flat pop-up when there is a choice.
OSStatus HudletMac::DoControlDraw(PPx::SysCarbonEvent&, ControlRef label, CGContextRef context)
{
    HIRect bounds {};
    HIViewGetBounds(label, &bounds);
    const bool sliderShown = IsLatentlyVisible(mViews[kSlider]);
    if (!sliderShown)
        bounds.size.height *= 0.25;
    if (!IsEnabled(kAllElements)) {
        PPx::CFString dashes(CFBundleCopyLocalizedString(FeedbackBundle(), CFSTR("----"), CFSTR("----"), nullptr),
            PPx::retain_No);
        DrawTextBox(dashes.Get(), kThemeMiniSystemFont, kThemeStateInactive, false, bounds, teFlushLeft, context, false);
        return noErr;
    }
    const ThemeDrawState state = IsControlActive(label) ? kThemeStateActive : kThemeStateInactive;
    PPx::CFString title = Title(label);
    const CGRect t = DrawTextBox(title.Get(), kThemeMiniSystemFont, state, false, bounds, teFlushLeft, context, false);
    MenuRef menu = mAttributesMenu.AsConstRef();
    if (menu) {
        if (mAttribute == 0)
            SetAttribute(1);
        CFStringRef itemText = nullptr;
        if (mAttribute != 0)
            CopyMenuItemTextAsCFString(menu, mAttribute, &itemText);
        PPx::CFString text(itemText, PPx::retain_No);
        CGRect r = bounds;
        if (sliderShown) {
            r.origin.x += t.size.width;
            r.size.width -= t.size.width;
        } else {
            r.origin.y += t.size.height;
        }
        // A single attribute named as the label (which ends with a space) would only repeat it.
        const bool repeatsLabel = text.IsValid() && title.IsValid() && CountMenuItems(menu) == 1
            && CFStringHasPrefix(title.Get(), text.Get())
            && CFStringGetLength(title.Get()) <= CFStringGetLength(text.Get()) + 1;
        // Example: the title "Volume " and a single item "Volume" match as prefix with lengths 7 ≤
        // 6 + 1, so the item is not drawn.
        if (text.IsValid() && !repeatsLabel) {
            if (CountMenuItems(menu) == 1)
                DrawTextBox(text.Get(), kThemeMiniSystemFont, state, false, r, teFlushLeft, context, false);
            else
                DrawFlatPopupMenu(text.Get(), kThemeMiniSystemFont, state, r, teFlushLeft, false, context);
        }
    }
    return noErr;
}

}

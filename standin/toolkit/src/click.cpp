/*
 * Runs a mouse click in a window and the tracking a control does under it. ClickInWindow sets the
 * mouse location and modifiers and builds a mouse-down that stays the current event for the whole
 * click. It then picks the frontmost view under the point and moves focus. Finally it offers the
 * click to that view as control-click and then control-track events. If neither is handled, a data
 * browser gets BrowserPressAt and any other control gets HandleControlClick. HandleControlClick
 * either pops up a button's menu or loops over mouse moves, hiliting the pressed part and calling
 * the action procedure until mouse-up. After that, ReportHit updates the value and sends the hit
 * and command events. Windows and controls are retained around every call that can run handlers
 * and are checked with IsLiveWindow or IsLiveControl afterwards, since a handler may dispose them.
 */
#include "internal.h"

#include "standin/events/handled_input.h"
#include "standin/toolkit/pointer_input.h"
#include "standin/toolkit/list_press.h"
#include "standin/toolkit/tab_view.h"

#include <algorithm>
#include <cmath>

using namespace standin::toolkit::detail;

namespace {

// The action procedure meaning "the control's own".
const ControlActionUPP kUseControlAction = reinterpret_cast<ControlActionUPP>(std::intptr_t(-1));

// Point keeps h and v as integers; they become x and y before conversion from 72-dpi global space
// into the view's own space.
CGPoint GlobalToView(ControlRef view, Point global)
{
    HIPoint p = CGPointMake(global.h, global.v);
    HIPointConvert(&p, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, view);
    return p;
}

// Tests the point against the control's own bounds (0, 0, width, height), so callers must pass
// view-local coordinates. Anything outside is no part.
ControlPartCode PartAt(ControlRef control, CGPoint local)
{
    const CGRect bounds = CGRectMake(0, 0, control->frame.size.width, control->frame.size.height);
    if (!CGRectContainsPoint(bounds, local))
        return kControlNoPart;
    switch (control->kind.kind) {
    case kControlKindTabs: return standin::toolkit::TabAt(control, local);
    // Splits at half height with a strict comparison: for a 20-high arrow pair, y 9 is the up part
    // and y 10 the down part.
    case kControlKindLittleArrows: return local.y < bounds.size.height / 2 ? kControlUpButtonPart : kControlDownButtonPart;
    case kControlKindSlider:
    case kControlKindScrollBar: return kControlIndicatorPart;
    case kControlKindCheckBox:
    case kControlKindRadioButton: return kControlCheckBoxPart;
    case kControlKindStaticText:
    case kControlKindHIImageView:
    case kControlKindUserPane: return kControlLabelPart;
    default: return kControlButtonPart;
    }
}

// The view a click at `point` (in `view`'s coordinates) lands on: the frontmost visible, enabled
// descendant that does not ignore clicks.
ControlRef HitView(ControlRef view, CGPoint point)
{
    // Walks children back to front, so the child added last, which lies on top, wins. Each child's
    // subviews are searched before the child itself, so the deepest view under the point is found.
    // A child that ignores clicks passes the search on to the views behind it.
    for (auto it = view->children.rbegin(); it != view->children.rend(); ++it) {
        ControlRef child = *it;
        if (!child->visible || !CGRectContainsPoint(child->frame, point))
            continue;
        // Moves the point into the child's space: point (50, 30) over a child framed at (40, 10)
        // becomes (10, 20).
        CGPoint inner = CGPointMake(point.x - child->frame.origin.x, point.y - child->frame.origin.y);
        if (ControlRef hit = HitView(child, inner))
            return hit;
        if (!(child->features & kHIViewFeatureIgnoresClicks))
            return child;
    }
    return nullptr;
}

// The click count of the mouse-down being handled, 1 when there is none.
UInt32 CurrentClickCount()
{
    UInt32 clicks = 1;
    EventRef current = GetCurrentEvent();
    // Only a mouse-down being handled supplies a count; any other current event leaves the default
    // of 1.
    if (current && GetEventClass(current) == kEventClassMouse && GetEventKind(current) == kEventMouseDown)
        GetEventParameter(current, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks);
    // Raises a count of 0 read from the event to 1.
    return std::max<UInt32>(clicks, 1);
}

void FollowIndicator(ControlRef control, CGPoint local)
{
    // Only sliders follow the mouse. A zero or negative width would make the fraction below
    // meaningless, so it returns early.
    if (control->kind.kind != kControlKindSlider || control->frame.size.width <= 0)
        return;
    // Maps x across the width onto the value range. Width 100, x 25, range 0 to 200: fraction 0.25
    // gives value 50. A point left of or beyond the slider clamps to the minimum or maximum.
    const double fraction = std::clamp(local.x / control->frame.size.width, 0.0, 1.0);
    SetControl32BitValue(control, SInt32(control->minimum + std::lround(fraction * double(control->maximum - control->minimum))));
}

// Builds an event the caller must release. The window-relative point goes in
// kEventParamWindowMouseLocation, and the click count and button are both fixed at 1.
EventRef MouseEvent(EventClass eventClass, EventKind kind, ControlRef control, Point global, CGPoint local, UInt32 modifiers)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), kEventAttributeNone, &event);
    if (control)
        SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    HIPoint globalPoint = CGPointMake(global.h, global.v);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof globalPoint, &globalPoint);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof local, &local);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    const UInt32 clicks = 1;
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    const EventMouseButton button = 1;
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    return event;
}

// The mouse-down of a click at `where` in the window, as the event dispatcher would hand it on; a
// click that a mouse-down under way brought keeps its click count.
EventRef ClickMouseDown(WindowRef window, Point global, CGPoint where, UInt32 modifiers)
{
    // Reads the count before building the new event, while the mouse-down under way is still the
    // current event.
    const UInt32 clicks = CurrentClickCount();
    EventRef event = MouseEvent(kEventClassMouse, kEventMouseDown, nullptr, global, where, modifiers);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    return event;
}

// What the toolkit does once a click ends in a part: check boxes toggle themselves, the control
// hears of the hit, and its command (when it has one) goes out as a control's HICommand.
void ReportHit(ControlRef control, ControlPartCode part, UInt32 modifiers)
{
    // Values change before the hit event goes out, so hit handlers already see the new state. A
    // tab control takes the hit part code as its value.
    if (control->kind.kind == kControlKindCheckBox)
        SetControl32BitValue(control, GetControl32BitValue(control) ? 0 : 1);
    else if (control->kind.kind == kControlKindRadioButton)
        SetControl32BitValue(control, 1);
    else if (control->kind.kind == kControlKindTabs)
        SetControl32BitValue(control, part);
    EventRef hit = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), kEventAttributeNone, &hit);
    SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    SetEventParameter(hit, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(hit, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTarget(hit, control->target.get());
    ReleaseEvent(hit);
    // A hit handler may dispose the control, and a command of 0 means the control has none; either
    // way no command event is sent.
    if (!IsLiveControl(control) || control->command == 0)
        return;
    HICommandExtended command {};
    command.attributes = kHICommandFromControl;
    command.commandID = control->command;
    command.source.control = control;
    EventRef process = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeNone, &process);
    SetEventParameter(process, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SetEventParameter(process, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTarget(process, control->target.get());
    ReleaseEvent(process);
}

// The part of a button that pops up its menu.
constexpr ControlPartCode kMenuPart = 2;

// A button with a menu (a pop-up button, a bevel button with a pop-up menu) shows it on a press: a
// pop-up button with its chosen item over itself, a bevel button below itself. The chosen item
// becomes a pop-up button's value; the control is hit, and the item's command goes out from the menu
// to the control's target, from where it reaches the window and the application.
ControlPartCode PopUpButtonMenu(ControlRef control, UInt32 modifiers)
{
    MenuRef menu = control->menu;
    const bool popup = control->kind.kind == kControlKindPopupButton;
    const CGPoint inWindow = ViewOriginInWindow(control);
    const CGPoint window = control->window ? control->window->bounds.origin : CGPointZero;
    // A pop-up button asks for its current item to be placed over itself; a bevel button passes 0.
    const MenuItemIndex current = popup ? MenuItemIndex(control->value) : 0;
    // Converts to global space by adding the window origin. With window y 100, control y 40 and
    // height 20, a pop-up opens at 140 and a bevel button's menu at 160.
    const auto top = SInt16(window.y + inWindow.y + (popup ? 0 : control->frame.size.height));
    const auto left = SInt16(window.x + inWindow.x);
    // Menu and control stay retained through menu tracking, which can run handlers that dispose
    // either.
    RetainMenu(menu);
    control->Retain();
    HiliteControl(control, kMenuPart);
    // Keeps the low 16 bits as the item index; 0 means the menu was dismissed without a choice.
    const MenuItemIndex chosen = MenuItemIndex(PopUpMenuSelect(menu, top, left, current) & 0xFFFF);
    ControlPartCode part = kControlNoPart;
    if (IsLiveControl(control)) {
        HiliteControl(control, kControlNoPart);
        // A dismissed menu leaves the part as no part, sends no hit and changes no value.
        if (chosen != 0) {
            part = kMenuPart;
            if (popup)
                SetControl32BitValue(control, chosen);
            ReportHit(control, part, modifiers);
            MenuCommand command = 0;
            GetMenuItemCommandID(menu, chosen, &command);
            // Checked again because ReportHit's handlers may have disposed the control.
            if (command != 0 && IsLiveControl(control)) {
                HICommandExtended hiCommand {};
                hiCommand.attributes = kHICommandFromMenu;
                hiCommand.commandID = command;
                // Unlike the control command in ReportHit, this one names the menu and item as its
                // source, although it goes to the control's target.
                hiCommand.source.menu.menuRef = menu;
                hiCommand.source.menu.menuItemIndex = chosen;
                EventRef process = nullptr;
                CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(),
                    kEventAttributeNone, &process);
                SetEventParameter(process, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
                SetEventParameter(process, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
                SendEventToEventTarget(process, control->target.get());
                ReleaseEvent(process);
            }
        }
    }
    // Releases are paired with the retains above and run whether or not the control survived.
    control->Release();
    ReleaseMenu(menu);
    return part;
}

}

ControlPartCode HIViewGetPartHit(HIViewRef view, const HIPoint* point, ControlPartCode* outPart)
{
    // A dead view or a null point yields no part, and outPart still receives that result.
    const ControlPartCode part = IsLiveControl(view) && point ? PartAt(view, *point) : ControlPartCode(kControlNoPart);
    if (outPart)
        *outPart = part;
    return part;
}

// Returns the part the click ended in, or no part. Disabled or dead controls and presses outside
// every part are ignored without hiliting.
ControlPartCode HandleControlClick(ControlRef control, Point where, UInt32 modifiers, ControlActionUPP action)
{
    if (!IsLiveControl(control) || !IsControlEnabled(control))
        return kControlNoPart;
    // The sentinel stands for the control's own action procedure, which may itself be null.
    if (action == kUseControlAction)
        action = control->action;
    const ControlPartCode pressed = PartAt(control, GlobalToView(control, where));
    if (pressed == kControlNoPart)
        return kControlNoPart;
    // Buttons with a menu skip the tracking loop entirely; the menu's result is the click's
    // result.
    if (control->menu && (control->kind.kind == kControlKindPopupButton || control->kind.kind == kControlKindBevelButton))
        return PopUpButtonMenu(control, modifiers);
    control->Retain();
    ControlPartCode current = pressed;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    Point at = where;
    // Each pass hilites the current part and, while the mouse is over it, moves a dragged
    // indicator and calls the action procedure. It then waits for the next mouse event. A mouse-up
    // gets one final pass before the loop ends.
    while (IsLiveControl(control)) {
        HiliteControl(control, current);
        if (current != kControlNoPart) {
            if (pressed == kControlIndicatorPart)
                FollowIndicator(control, GlobalToView(control, at));
            if (action)
                action(control, current);
        }
        if (result == kMouseTrackingMouseUp)
            break;
        TrackMouseLocation(nullptr, &at, &result);
        const ControlPartCode under = PartAt(control, GlobalToView(control, at));
        // A pressed indicator stays current wherever the mouse goes. Any other part is current
        // only while the mouse is over that same part: drag off a button and it unhilites, and
        // releasing there reports no hit.
        current = (pressed == kControlIndicatorPart || under == pressed) ? pressed : ControlPartCode(kControlNoPart);
    }
    HiliteControl(control, kControlNoPart);
    // The hit is reported only for the part the mouse was released in.
    if (current != kControlNoPart && IsLiveControl(control))
        ReportHit(control, current, modifiers);
    control->Release();
    return current;
}

ControlPartCode TrackControl(ControlRef control, Point where, ControlActionUPP action)
{
    return HandleControlClick(control, where, GetCurrentKeyModifiers(), action);
}

OSStatus HIViewClick(HIViewRef view, EventRef mouseDownEvent)
{
    if (!IsLiveControl(view) || !mouseDownEvent)
        return paramErr;
    HIPoint global {};
    if (GetEventParameter(mouseDownEvent, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global, nullptr, &global) != noErr)
        return paramErr;
    // Point is ordered vertical then horizontal, so y goes first.
    const Point where { SInt16(global.y), SInt16(global.x) };
    // A list takes the click at its point, as a window's click reaches it.
    if (BrowserStateOf(view))
        standin::toolkit::BrowserPressAt(view, GlobalToView(view, where), GetCurrentEventKeyModifiers(), CurrentClickCount());
    else
        HandleControlClick(view, where, GetCurrentEventKeyModifiers(), kUseControlAction);
    return noErr;
}

SInt32 SendControlMessage(ControlRef control, SInt16 message, void* param)
{
    if (!IsLiveControl(control))
        return 0;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlArbitraryMessage, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    SetEventParameter(event, kEventParamControlMessage, typeSInt16, sizeof message, &message);
    SetEventParameter(event, kEventParamControlParam, typeVoidPtr, sizeof param, &param);
    SInt32 result = 0;
    if (SendEventToEventTarget(event, control->target.get()) == noErr)
        GetEventParameter(event, kEventParamControlResult, typeSInt32, nullptr, sizeof result, nullptr, &result);
    ReleaseEvent(event);
    return result;
}

namespace standin::toolkit {

// Takes a point relative to the window's bounds origin and returns the view that took the click,
// or null when the window took it.
ControlRef ClickInWindow(WindowRef window, HIPoint where, UInt32 modifiers)
{
    if (!IsLiveWindow(window) || !window->root)
        return nullptr;
    // Window origin (100, 50) and point (10, 20) give a global point with h 110 and v 70.
    const Point global { SInt16(window->bounds.origin.y + where.y), SInt16(window->bounds.origin.x + where.x) };
    SetMouseLocation(global);
    standin::events::SetKeyModifiers(modifiers);
    // The click's mouse-down is the event being handled until the click and the menus it opens are
    // done, whatever the click sends meanwhile.
    EventRef press = ClickMouseDown(window, global, where, modifiers);
    const standin::events::HandlingInput handling(press);
    ReleaseEvent(press);
    // The window is retained across the monitor copy, which may run handlers. If that closes the
    // window, the click goes no further and null is returned.
    window->Retain();
    standin::toolkit::detail::CopyMouseDownToMonitor(window, global, modifiers);
    if (!IsLiveWindow(window)) {
        window->Release();
        return nullptr;
    }
    ControlRef hit = HitView(window->root, where);
    // The window's content view and disabled controls do not take the click; it falls through to
    // the window instead.
    if (hit && (hit == window->content || !IsControlEnabled(hit)))
        hit = nullptr;
    // Focus moves before any click handler runs, with a null hit for clicks on the window itself.
    MoveFocusForClick(window, hit);
    if (!hit) {
        // A click that no control takes goes to the window.
        EventRef content = MouseEvent(kEventClassWindow, kEventWindowHandleContentClick, nullptr, global, where, modifiers);
        SetEventParameter(content, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        SendEventToEventTarget(content, window->target.get());
        ReleaseEvent(content);
    } else {
        hit->Retain();
        const CGPoint local = GlobalToView(hit, global);
        OSStatus status = eventNotHandledErr;
        // Click is tried before track. The first handled one, or the control's disposal, ends the
        // loop, so track is sent only when click went unhandled.
        for (EventKind kind : { kEventControlClick, kEventControlTrack }) {
            EventRef event = MouseEvent(kEventClassControl, kind, hit, global, local, modifiers);
            status = SendEventToEventTarget(event, hit->target.get());
            ReleaseEvent(event);
            if (status == noErr || !IsLiveControl(hit))
                break;
        }
        // Falls back to the toolkit's own handling only when no handler took either event and the
        // control still lives.
        if (status != noErr && IsLiveControl(hit)) {
            if (BrowserStateOf(hit))
                standin::toolkit::BrowserPressAt(hit, local, modifiers, CurrentClickCount());
            else
                HandleControlClick(hit, global, modifiers, kUseControlAction);
        }
        hit->Release();
    }
    window->Release();
    return hit;
}

}

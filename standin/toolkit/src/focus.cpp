/*
 * Routes mouse and key input from the event layer to windows and controls, and keeps the
 * user-focus window and each window's keyboard-focus control. Route is installed as the input
 * router when the program loads. A mouse event goes to the window under its point. A mouse-down
 * that the window leaves unhandled becomes a content click, and the control it hit is reported
 * back to PressAtPoint through g_clickHit. A key goes first to the focus window's enabled focus
 * control, then to TypeIntoField, then to the window. All focus state sits in one Focus object,
 * and its entries are checked for liveness each time they are read rather than pruned.
 */
#include "internal.h"

#include "standin/cf/string.h"
#include "standin/input_routing.h"
#include "standin/toolkit/databrowser.h"

#include <map>
#include <utility>

using namespace standin::toolkit::detail;

namespace {

// FindWindow answers inMenuBar for a vertical coordinate in [0, 22), but only when the menu bar is
// visible and no window contains the point.
constexpr CGFloat kMenuBarHeight = 22;

// userFocus is the window set explicitly, and null means the front window is used. keyboard maps a
// window to its focused control, and its entries can outlive either side.
struct Focus {
    WindowRef userFocus = nullptr;
    std::map<WindowRef, ControlRef> keyboard;
};

Focus& TheFocus()
{
    static Focus focus;
    return focus;
}

// Every class not listed counts as non-floating for FrontNonFloatingWindow.
bool IsFloatingClass(WindowClass windowClass)
{
    switch (windowClass) {
    case kFloatingWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kToolbarWindowClass:
    case kOverlayWindowClass:
        return true;
    }
    return false;
}

// Tries a QuickDraw point first, then an HIPoint truncated toward zero. For example, HIPoint
// (12.7, 30.2) becomes Point {v 30, h 12}, since Point lists v before h.
bool MouseLocation(EventRef event, Point* where)
{
    if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof *where, nullptr, where) == noErr)
        return true;
    HIPoint point {};
    if (GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof point, nullptr, &point) != noErr)
        return false;
    *where = Point {SInt16(point.y), SInt16(point.x)};
    return true;
}

// Where the click a routed mouse-down became reports the control it hit (PressAtPoint's).
ControlRef* g_clickHit = nullptr;

// Mouse events go to the window under the point first; a mouse-down nobody there took is a click
// into the window's content.
OSStatus RouteMouse(EventRef event)
{
    // A click this one brings about (a nested loop's) reports nowhere.
    ControlRef* const report = std::exchange(g_clickHit, nullptr);
    // Puts the outer report slot back on every return path, the early not-handled one included.
    struct Restore {
        ControlRef* report;
        ~Restore() { g_clickHit = report; }
    } restore { report };
    Point where {};
    WindowRef window = nullptr;
    // A window is found only for inContent, so points on the menu bar or desk are left for others.
    if (!MouseLocation(event, &where) || FindWindow(where, &window) != inContent)
        return eventNotHandledErr;
    // Held across the dispatch, so the IsLiveWindow check and Release below still act on a held
    // object if a handler disposes of the window.
    window->Retain();
    OSStatus status = SendEventToEventTargetWithOptions(event, window->target.get(), kEventTargetDontPropagate);
    // Only a mouse-down falls back to a content click. Other kinds, such as mouse-up, keep the
    // window's status.
    if (status != noErr && GetEventKind(event) == kEventMouseDown && IsLiveWindow(window)) {
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        // Converts to window-local coordinates. For example, a global point (150, 80) in a window
        // whose origin is (100, 50) becomes (50, 30).
        ControlRef hit = standin::toolkit::ClickInWindow(window,
            CGPointMake(where.h - window->bounds.origin.x, where.v - window->bounds.origin.y), modifiers);
        if (report)
            *report = hit;
        // The click counts as handled whether or not it hit a control.
        status = noErr;
    }
    window->Release();
    return status;
}

// The key's character as text: its byte is in the keyboard script's encoding.
std::u16string KeyText(char code)
{
    const auto byte = UInt8(code);
    // On failure text is null, and it is released only if it was made.
    CFStringRef text = CFStringCreateWithBytes(nullptr, &byte, 1, kCFStringEncodingMacRoman, false);
    std::u16string characters = standin::cf::Characters(text);
    if (text)
        CFRelease(text);
    return characters;
}

// The key as the text-input event the field's handlers, and through them the window's, see first.
OSStatus SendTextInput(ControlRef field, const std::u16string& text)
{
    EventRef input = nullptr;
    // If the event cannot be made, the caller falls back as if no handler took the key.
    if (CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, GetCurrentEventTime(),
            kEventAttributeNone, &input) != noErr)
        return eventNotHandledErr;
    SetEventParameter(input, kEventParamTextInputSendText, typeUnicodeText, text.size() * sizeof(char16_t), text.data());
    const OSStatus status = SendEventToEventTarget(input, field->target.get());
    ReleaseEvent(input);
    return status;
}

// What an edit field does with a key its handlers left: a list's cell editor takes it as the
// list's typing does (Return ends the edit); another field hands it on as text input and adds the
// character no handler took; Delete removes the last one.
OSStatus TypeIntoField(ControlRef control, EventRef event)
{
    // Only raw key-downs and repeats that carry a character code, aimed at a Unicode edit field,
    // are handled here.
    const EventKind kind = GetEventKind(event);
    char code = 0;
    if ((kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) || control->kind.kind != kControlKindEditUnicodeText
        || GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &code) != noErr)
        return eventNotHandledErr;
    ControlRef list = control->parent;
    BrowserState* state = list ? BrowserStateOf(list) : nullptr;
    const bool listEditor = state && state->editField == control;
    const std::u16string key = KeyText(code);
    // A plain field stops here if a text-input handler took the key, or if the field was disposed
    // during dispatch.
    if (!listEditor && (SendTextInput(control, key) == noErr || !IsLiveControl(control)))
        return noErr;
    // Both backspace (0x08) and delete (0x7F) erase.
    const bool erase = code == 0x08 || code == 0x7F;
    std::u16string text;
    if (listEditor && erase) {
        // While the editor's whole text is still selected this is empty, so an erase empties the
        // field.
        text = BrowserEditorTextForKey(*state);
    } else {
        CFStringRef title = nullptr;
        CopyControlTitleAsCFString(control, &title);
        text = standin::cf::Characters(title);
        if (title)
            CFRelease(title);
    }
    if (erase) {
        if (!text.empty())
            text.pop_back();
    } else if (listEditor) {
        // The list's editor takes every non-erase key as its raw byte, and the title is not set
        // here.
        standin::toolkit::BrowserTypeIntoEditor(list, std::string(1, code));
        return noErr;
    } else if (UInt8(code) >= 0x20 && !key.empty()) {
        text += key;
    } else {
        return eventNotHandledErr;
    }
    CFStringRef changed = standin::cf::CreateString(text);
    SetControlTitleWithCFString(control, changed);
    CFRelease(changed);
    return noErr;
}

OSStatus RouteKey(EventRef event)
{
    WindowRef window = GetUserFocusWindow();
    if (!window)
        return eventNotHandledErr;
    ControlRef control = nullptr;
    // Returns null for a missing or stale entry.
    GetKeyboardFocus(window, &control);
    // A disabled control takes no key; the window has it.
    if (control && !IsControlEnabled(control))
        control = nullptr;
    OSStatus status = eventNotHandledErr;
    if (control) {
        control->Retain();
        status = SendEventToEventTargetWithOptions(event, control->target.get(), kEventTargetDontPropagate);
        if (status != noErr && IsLiveControl(control))
            status = TypeIntoField(control, event);
        control->Release();
    }
    // The window gets the key when there was no usable control, or the control and field typing
    // both left it unhandled.
    if (status != noErr && IsLiveWindow(window))
        status = SendEventToEventTargetWithOptions(event, window->target.get(), kEventTargetDontPropagate);
    return status;
}

OSStatus Route(EventRef event)
{
    // Every class other than mouse takes the key path.
    return GetEventClass(event) == kEventClassMouse ? RouteMouse(event) : RouteKey(event);
}

// Adds the window under the point and the window-local location to a mouse event. Events outside
// every window are left unchanged.
void AddWindowOfPoint(EventRef event)
{
    Point where {};
    WindowRef window = nullptr;
    if (!MouseLocation(event, &where) || FindWindow(where, &window) == inNoWindow || !window)
        return;
    const HIPoint local = CGPointMake(where.h - window->bounds.origin.x, where.v - window->bounds.origin.y);
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof local, &local);
}

// Comma expressions, so the installers run during static initialisation.
const bool gRouterInstalled = (standin::events::SetInputRouter(Route), true);
const bool gDecoratorInstalled = (standin::events::SetMouseInputDecorator(AddWindowOfPoint), true);

}

namespace standin::toolkit::detail {

void MoveFocusForClick(WindowRef window, ControlRef hit)
{
    // Any non-null part other than NoPart makes the field the focus, so NextPart just selects it.
    if (hit && hit->kind.kind == kControlKindEditUnicodeText) {
        SetKeyboardFocus(window, hit, kControlFocusNextPart);
        return;
    }
    ControlRef focused = nullptr;
    GetKeyboardFocus(window, &focused);
    // A field in a list (its cell editor, a shortcut field) belongs to the list, which ends it.
    if (focused && focused != hit && focused->kind.kind == kControlKindEditUnicodeText
        && !(focused->parent && BrowserStateOf(focused->parent)))
        ClearKeyboardFocus(window);
}

}

// Points g_clickHit at a local slot while the press is handled, and restores the outer slot
// afterwards so nested presses report to their own callers. Returns null unless the press became a
// content click that hit a control.
ControlRef standin::toolkit::PressAtPoint(Point global, UInt32 modifiers, UInt32 clickCount)
{
    ControlRef hit = nullptr;
    ControlRef* const outer = std::exchange(g_clickHit, &hit);
    standin::events::MouseInput press { kEventMouseDown, global, modifiers };
    press.clickCount = clickCount;
    standin::events::HandleUserInput(press);
    g_clickHit = outer;
    return hit;
}

// Scans front to back, so the result is the frontmost visible window of a non-floating class, or
// null.
WindowRef FrontNonFloatingWindow()
{
    for (WindowRef window : WindowOrder())
        if (window->visible && !IsFloatingClass(window->windowClass))
            return window;
    return nullptr;
}

WindowRef ActiveNonFloatingWindow() { return FrontNonFloatingWindow(); }

// A null command gives paramErr. Otherwise the command goes to the user-focus window's target, or
// to the application's when there is no such window.
OSStatus ProcessHICommand(const HICommand* command)
{
    if (!command)
        return paramErr;
    WindowRef window = GetUserFocusWindow();
    EventTargetRef target = window ? window->target.get() : GetApplicationEventTarget();
    return SendSimple(target, kEventClassCommand, kEventCommandProcess, typeHICommand, command, sizeof *command);
}

// The stored window is used only while it is live and visible; otherwise focus falls to the front
// non-floating window.
WindowRef GetUserFocusWindow()
{
    WindowRef focus = TheFocus().userFocus;
    if (focus && IsLiveWindow(focus) && focus->visible)
        return focus;
    return ActiveNonFloatingWindow();
}

// Null is accepted and clears the explicit choice.
OSStatus SetUserFocusWindow(WindowRef window)
{
    if (window && !IsLiveWindow(window))
        return errInvalidWindowPtr;
    TheFocus().userFocus = window;
    return noErr;
}

// Only the control is stored; any part other than NoPart is otherwise ignored. The control must
// belong to this window.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    if (!control || part == kControlFocusNoPart)
        return ClearKeyboardFocus(window);
    if (!IsLiveControl(control) || control->window != window)
        return errUnknownControl;
    TheFocus().keyboard[window] = control;
    return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl)
{
    // A null out-pointer also returns errInvalidWindowPtr.
    if (!IsLiveWindow(window) || !outControl)
        return errInvalidWindowPtr;
    *outControl = nullptr;
    auto found = TheFocus().keyboard.find(window);
    if (found != TheFocus().keyboard.end() && IsLiveControl(found->second) && found->second->window == window)
        *outControl = found->second;
    return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef window)
{
    if (!IsLiveWindow(window))
        return errInvalidWindowPtr;
    TheFocus().keyboard.erase(window);
    return noErr;
}

// Scans front to back, and the first visible window whose bounds contain the point wins. Because
// bounds cover the whole structure, every window hit is inContent, and a window lying over the
// menu bar takes the point before the menu bar does.
WindowPartCode FindWindow(Point where, WindowRef* outWindow)
{
    if (outWindow)
        *outWindow = nullptr;
    const CGPoint point = CGPointMake(where.h, where.v);
    for (WindowRef window : WindowOrder())
        if (window->visible && CGRectContainsPoint(window->bounds, point)) {
            if (outWindow)
                *outWindow = window;
            return inContent;
        }
    if (IsMenuBarVisible() && where.v >= 0 && where.v < kMenuBarHeight)
        return inMenuBar;
    return inDesk;
}

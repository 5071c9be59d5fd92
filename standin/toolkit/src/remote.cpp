/*
 * Registers, once per process, the handlers for control frames that another process sends over the
 * process socket. Each handler checks the payload length exactly and acts only when it matches.
 * Most reply with a frame of the same kind, holding a 32-bit 1 or 0, a count or a list; the switch
 * notices get no reply. Handlers that look for windows share FrontFirstWithSheets, which lists
 * visible windows front first with each sheet placed before its parent.
 */
#include "internal.h"

#include "standin/cf/string.h"
#include "standin/process/socket.h"
#include "standin/toolkit/drag_frame.h"
#include "standin/toolkit/event_taps.h"
#include "standin/toolkit/held_press.h"
#include "standin/toolkit/list_frames.h"
#include "standin/toolkit/focus.h"
#include "standin/toolkit/menus.h"
#include "standin/toolkit/nibs.h"
#include "standin/toolkit/pointer_input.h"
#include "standin/toolkit/remote.h"
#include "standin/toolkit/sheets.h"
#include "standin/toolkit/switches.h"

#include <algorithm>
#include <mutex>

using namespace standin::toolkit::detail;

namespace standin::toolkit::detail {
void ServeInput(Connection& connection, const Frame& frame);
void ServeList(Connection& connection, const Frame& frame);
}

namespace standin::toolkit {

namespace {

Bytes Answer(UInt32 value)
{
    Bytes payload;
    PutU32(payload, value);
    return payload;
}

void Snapshot(Connection& connection, const Frame& frame)
{
    // The payload is a folder path as raw bytes; an empty one writes nothing and answers a count
    // of 0.
    const std::string folder(frame.payload.begin(), frame.payload.end());
    std::vector<std::string> written;
    if (!folder.empty())
        for (WindowRef window : WindowOrder())
            if (window->visible) {
                const std::string path = folder + "/" + SnapshotFileName(window);
                if (SnapshotWindow(window, path.c_str()))
                    written.push_back(path);
            }
    // Reply layout: a u32 count, then for each path a u32 length followed by its bytes.
    Bytes payload;
    PutU32(payload, UInt32(written.size()));
    for (const auto& path : written) {
        PutU32(payload, UInt32(path.size()));
        payload.insert(payload.end(), path.begin(), path.end());
    }
    connection.Send({ kSnapshotFrame, std::move(payload) });
}

void Click(Connection& connection, const Frame& frame)
{
    UInt32 taken = 0;
    // Payload: h as u16, v as u16, modifiers as u32. The press happens only when the point is in a
    // window's content.
    if (frame.payload.size() == 8) {
        const auto h = SInt16(GetU16(frame.payload.data()));
        const auto v = SInt16(GetU16(frame.payload.data() + 2));
        const UInt32 modifiers = GetU32(frame.payload.data() + 4);
        WindowRef window = nullptr;
        if (FindWindow(Point { v, h }, &window) == inContent) {
            PressAtPoint(Point { v, h }, modifiers);
            taken = 1;
        }
    }
    connection.Send({ kClickFrame, Answer(taken) });
}

// The visible windows, front first, each one's sheets before it.
void AddWithSheetsFirst(WindowRef window, std::vector<WindowRef>& ordered)
{
    // Skipping windows already listed prevents duplicates and stops the recursion if sheet parents
    // loop.
    if (std::find(ordered.begin(), ordered.end(), window) != ordered.end())
        return;
    // Sheets of this window, and their own sheets, are added before it.
    for (WindowRef other : WindowOrder()) {
        WindowRef parent = nullptr;
        if (other->visible && GetSheetWindowParent(other, &parent) == noErr && parent == window)
            AddWithSheetsFirst(other, ordered);
    }
    ordered.push_back(window);
}

std::vector<WindowRef> FrontFirstWithSheets()
{
    std::vector<WindowRef> ordered;
    for (WindowRef window : WindowOrder()) {
        WindowRef parent = nullptr;
        // Starting points are windows with no sheet parent or with a hidden one, so a sheet on a
        // hidden parent is listed by itself.
        if (window->visible && (GetSheetWindowParent(window, &parent) != noErr || !IsWindowVisible(parent)))
            AddWithSheetsFirst(window, ordered);
    }
    return ordered;
}

ControlRef PressableControl(ControlRef view, const ControlID& wanted)
{
    // Returns the first visible, enabled view with the ID, checking the view before its children.
    if (view->id.signature == wanted.signature && view->id.id == wanted.id && HIViewIsVisible(view)
        && IsControlEnabled(view))
        return view;
    for (ControlRef child : view->children)
        if (ControlRef found = PressableControl(child, wanted))
            return found;
    return nullptr;
}

// A press at the centre of the control, as a person makes it: mouse input at that point.
void PressControl(Connection& connection, const Frame& frame)
{
    UInt32 taken = 0;
    if (frame.payload.size() == 8) {
        // A new press: what is left of the last one's steps was spent when it was let go.
        ClearMouseSteps();
        // Payload: the signature as u32 and the ID as a signed 32-bit value.
        const ControlID wanted { GetU32(frame.payload.data()), SInt32(GetU32(frame.payload.data() + 4)) };
        for (WindowRef window : FrontFirstWithSheets()) {
            ControlRef control = window->root ? PressableControl(window->root, wanted) : nullptr;
            if (!control)
                continue;
            // The centre in the control's own coordinates (a 80x20 control gives 40,10) is
            // converted to root-view and then global coordinates.
            HIPoint centre = CGPointMake(control->frame.size.width / 2, control->frame.size.height / 2);
            HIViewConvertPoint(&centre, control, window->root);
            const Point global { SInt16(window->bounds.origin.y + centre.y), SInt16(window->bounds.origin.x + centre.x) };
            // Counts as taken only if the press reaches this same control; only the first window
            // holding a match is tried.
            taken = PressAtPoint(global) == control ? 1 : 0;
            break;
        }
    }
    connection.Send({ kControlPressFrame, Answer(taken) });
}

// Where the visible windows lie, so that a press can be given in a window's own coordinates.
void ListWindows(Connection& connection, const Frame&)
{
    const std::vector<WindowRef> windows = FrontFirstWithSheets();
    Bytes payload;
    PutU32(payload, UInt32(windows.size()));
    for (WindowRef window : windows) {
        // Each window is sent as x, y, width and height, each truncated to 16 bits, then its title
        // as a u32 length and UTF-8 bytes.
        for (CGFloat field : { window->bounds.origin.x, window->bounds.origin.y, window->bounds.size.width,
                 window->bounds.size.height })
            PutU16(payload, UInt16(SInt16(field)));
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(window, &title);
        const std::string text = standin::cf::ToUtf8(title);
        if (title)
            CFRelease(title);
        PutU32(payload, UInt32(text.size()));
        payload.insert(payload.end(), text.begin(), text.end());
    }
    connection.Send({ kWindowListFrame, std::move(payload) });
}

// The command of a menu bar item, chosen as a person picking it would: to the user focus window.
void PickMenuCommand(Connection& connection, const Frame& frame)
{
    UInt32 taken = 0;
    if (frame.payload.size() == 4) {
        HICommand command {};
        command.attributes = kHICommandFromMenu;
        command.commandID = GetU32(frame.payload.data());
        // Uses the first menu bar menu that has an item with this command, and the first such item
        // in it.
        for (MenuRef menu : MenuBar())
            if (GetIndMenuItemWithCommandID(menu, command.commandID, 1, &command.menu.menuRef, &command.menu.menuItemIndex)
                == noErr) {
                ProcessHICommand(&command);
                taken = 1;
                break;
            }
    }
    connection.Send({ kMenuCommandFrame, Answer(taken) });
}

void MouseSteps(Connection& connection, const Frame& frame)
{
    // Each step is 10 bytes: a u16, then a Point read as v from offset 2 and h from offset 4, then
    // a u32. Three steps need exactly 34 bytes; any other length queues an empty list and answers
    // 0.
    constexpr std::size_t kStepSize = 10;
    std::vector<MouseStep> steps;
    if (frame.payload.size() >= 4) {
        const UInt32 count = GetU32(frame.payload.data());
        if (frame.payload.size() == 4 + std::size_t(count) * kStepSize)
            for (UInt32 i = 0; i < count; ++i) {
                const UInt8* at = frame.payload.data() + 4 + i * kStepSize;
                steps.push_back({ GetU16(at), Point { SInt16(GetU16(at + 2)), SInt16(GetU16(at + 4)) }, GetU32(at + 6) });
            }
    }
    QueueMouseSteps(steps);
    connection.Send({ kMouseStepsFrame, Answer(UInt32(steps.size())) });
}

void HotKey(Connection& connection, const Frame& frame)
{
    bool matched = false;
    if (frame.payload.size() == 8)
        matched = standin::events::PressHotKey(GetU32(frame.payload.data()), GetU32(frame.payload.data() + 4));
    connection.Send({ kHotKeyFrame, Answer(matched ? 1 : 0) });
}

// A pop-up menu opened from the main loop finds the scripted choice queued.
void PopUpChoice(Connection& connection, const Frame& frame)
{
    // The index must fit in 16 bits, so 0x10000 is rejected.
    const bool taken = frame.payload.size() == 4 && GetU32(frame.payload.data()) <= 0xFFFF;
    if (taken)
        QueuePopUpChoice(MenuItemIndex(GetU32(frame.payload.data())));
    connection.Send({ kPopUpChoiceFrame, Answer(taken ? 1 : 0) });
}

// The sheet shown last, on whichever window, as a person would answer it.
void PressSheetButtonFrame(Connection& connection, const Frame& frame)
{
    const bool taken = frame.payload.size() == 4 && PressShowingSheetButton(GetU32(frame.payload.data()));
    connection.Send({ kSheetButtonFrame, Answer(taken ? 1 : 0) });
}

void KeyModifiers(Connection& connection, const Frame& frame)
{
    const bool taken = frame.payload.size() == 4;
    if (taken)
        standin::events::SetKeyModifiers(GetU32(frame.payload.data()));
    connection.Send({ kKeyModifiersFrame, Answer(taken ? 1 : 0) });
}

void MouseButton(Connection& connection, const Frame& frame)
{
    bool taken = false;
    // Payload: button u16 at 0, h at 2, v at 4, modifiers u32 at 6, and a flag byte at 10.
    if (frame.payload.size() == 11) {
        const UInt8* at = frame.payload.data();
        const Point where { SInt16(GetU16(at + 4)), SInt16(GetU16(at + 2)) };
        taken = PressMouseButton(GetU16(at), where, GetU32(at + 6), at[10] != 0);
    }
    connection.Send({ kMouseButtonFrame, Answer(taken ? 1 : 0) });
}

void FrontSwitched(Connection&, const Frame& frame)
{
    // Eight bytes carry two process IDs; any other length calls the form without them. No reply is
    // sent.
    if (frame.payload.size() == 8)
        FrontApplicationSwitched(pid_t(GetU32(frame.payload.data())), pid_t(GetU32(frame.payload.data() + 4)));
    else
        FrontApplicationSwitched();
}

void UserSession(Connection&, const Frame& frame)
{
    // No reply is sent, and a payload of the wrong length is ignored.
    if (frame.payload.size() == 4)
        UserSessionSwitched(GetU32(frame.payload.data()));
}

}

void ServeOverProcessSocket()
{
    static std::once_flag served;
    // call_once makes repeated calls register nothing more.
    std::call_once(served, [] {
        RegisterMessageKind(kSnapshotFrame, Snapshot);
        RegisterMessageKind(kClickFrame, Click);
        RegisterMessageKind(kControlPressFrame, PressControl);
        RegisterMessageKind(kMenuCommandFrame, PickMenuCommand);
        RegisterMessageKind(kMouseStepsFrame, MouseSteps);
        RegisterMessageKind(kHotKeyFrame, HotKey);
        RegisterMessageKind(kKeyModifiersFrame, KeyModifiers);
        RegisterMessageKind(kPopUpChoiceFrame, PopUpChoice);
        RegisterMessageKind(kSheetButtonFrame, PressSheetButtonFrame);
        RegisterMessageKind(kMouseButtonFrame, MouseButton);
        RegisterMessageKind(kWindowListFrame, ListWindows);
        RegisterMessageKind(kFrontSwitchedFrame, FrontSwitched);
        RegisterMessageKind(kUserSessionFrame, UserSession);
        RegisterMessageKind('Winp', ServeInput);
        RegisterMessageKind(kListFrame, ServeList);
        ServePointerInput();
        ServeHeldPress();
        ServeDragFrame();
    });
}

}

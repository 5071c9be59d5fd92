#pragma once
// Which window is where and which takes the keyboard: the front and active non-floating windows,
// the user-focus window, each window's keyboard focus, and the window part under a global point.
// Input routed by the application's standard handler follows them: mouse events to the window
// under the point, raw keys to the user-focus window's focused control. Main thread only.

#include "standin/toolkit/types.h"

using WindowPartCode = SInt16;
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inContent = 3,
};

enum : WindowAttributes {
    kWindowInWindowMenuAttribute = 1 << 27,
};

// The front visible window that is not of a floating class (floating, utility, help, toolbar, overlay).
WindowRef FrontNonFloatingWindow();
WindowRef ActiveNonFloatingWindow();
// The window set by SetUserFocusWindow while it is live and visible; otherwise the active
// non-floating window.
WindowRef GetUserFocusWindow();
OSStatus SetUserFocusWindow(WindowRef window);
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
OSStatus ClearKeyboardFocus(WindowRef window);
// The front visible window whose content holds the global point (inContent), the menu bar's strip
// while it is visible (inMenuBar, no window), or inDesk.
WindowPartCode FindWindow(Point where, WindowRef* outWindow);

// Sends the command ('cmds' 1, the command as direct object) as a menu choice does: to the
// user-focus window, from which it goes on to the application; to the application when there is
// no such window.
OSStatus ProcessHICommand(const HICommand* command);

#pragma once
// Accessibility elements over the process's own menus: the menu bar ("AXMenuBar"), its items
// ("AXMenuBarItem"), menus ("AXMenu") and menu items ("AXMenuItem"). A menu-bar item or a menu
// item with a submenu has that menu as its only child. "AXPress" runs the item as a menu choice
// would (a 'cmds' process command with the item's command ID to the application target) and is
// recorded. With access for assistive devices off, every call answers kAXErrorAPIDisabled.
// Main thread only, like the menus.

#include "standin/cf.h"
#include "standin/toolkit/types.h"

#include <string>
#include <vector>

using AXError = SInt32;
enum : AXError {
    kAXErrorSuccess = 0,
    kAXErrorFailure = -25200,
    kAXErrorIllegalArgument = -25201,
    kAXErrorInvalidUIElement = -25202,
    kAXErrorCannotComplete = -25204,
    kAXErrorAttributeUnsupported = -25205,
    kAXErrorActionUnsupported = -25206,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
};

// Attribute, action and role names.
#define kAXChildrenAttribute CFSTR("AXChildren")
#define kAXTitleAttribute CFSTR("AXTitle")
#define kAXRoleAttribute CFSTR("AXRole")
#define kAXEnabledAttribute CFSTR("AXEnabled")
#define kAXPressAction CFSTR("AXPress")
#define kAXMenuBarRole CFSTR("AXMenuBar")
#define kAXMenuBarItemRole CFSTR("AXMenuBarItem")
#define kAXMenuRole CFSTR("AXMenu")
#define kAXMenuItemRole CFSTR("AXMenuItem")

struct OpaqueAXUIElement;
using AXUIElementRef = const OpaqueAXUIElement*;

CFTypeID AXUIElementGetTypeID();
// The element of a menu: the menu bar's element when `menu` is the process's root menu.
// `identifier` 0 names the menu itself. Null for an invalid menu.
AXUIElementRef AXUIElementCreateWithHIObjectAndIdentifier(MenuRef menu, UInt64 identifier);
// kAXErrorNoValue for an attribute the element lacks (a title-less item's "AXTitle").
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* outValue);
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action);
// Access for assistive devices: on, unless TRELVO_STANDIN_AXAPI is "0" at start or a test
// switched it off.
Boolean AXAPIEnabled();

namespace standin::ax {

// Plays the user switching access for assistive devices (ours).
void SetAPIEnabled(bool enabled);

struct PressRecord {
    std::string path; // titles from the menu bar down, each after "^"
    MenuCommand command;
    bool run; // false: refused (item disabled)
};
const std::vector<PressRecord>& Presses();
void ClearPresses();

}

/*
 * Aliases, ID and kind records, error codes and constant tables that the window, view, theme and
 * sheet declarations share. Several names share one value, so code that switches on these numbers
 * must treat such aliases as one case.
 */
#pragma once
// Shared types of the headless toolkit.

#include "standin/cf.h"
#include "standin/events.h"
#include "standin/graphics.h"

using WindowClass = UInt32;
using WindowAttributes = UInt32;
using WindowRegionCode = UInt16;
using WindowPositionMethod = UInt32;
using WindowTransitionEffect = UInt32;
using WindowTransitionAction = UInt32;
using WindowGroupAttributes = UInt32;
using PropertyCreator = OSType;
using PropertyTag = OSType;
using ControlPartCode = SInt16;
using HIViewPartCode = ControlPartCode;
using HIViewFeatures = UInt64;
using SRefCon = std::intptr_t;
using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using CharParameter = UInt16;
using ThemeFontID = UInt16;
using ThemeDrawState = UInt32;
using ThemeMetric = UInt32;
using TruncCode = SInt16;
using MouseTrackingResult = UInt16;
using GrafPtr = struct OpaqueGrafPtr*;
using CGrafPtr = GrafPtr;
using HICoordinateSpace = UInt32;

// A signature and number pair; HIViewID is this same type, so an ID made for either call family
// passes to the other unchanged.
struct ControlID {
    OSType signature;
    SInt32 id;
};
using HIViewID = ControlID;

// Pairs a signature such as kControlKindSignatureApple with a four-character kind such as 'push',
// as GetControlKind reports it.
struct ControlKind {
    OSType signature;
    OSType kind;
};

enum : OSStatus {
    errUnknownControl = -30584,
    errDataNotSupported = -30583,
    // errInvalidWindowPtr and errInvalidWindowRef are both -5600, and the window and control
    // property errors pair up on -5603 and -5604, so a status value alone cannot tell which call
    // family raised it.
    errInvalidWindowPtr = -5600,
    errInvalidWindowRef = -5600,
    errInvalidWindowProperty = -5603,
    errWindowPropertyNotFound = -5604,
    controlPropertyInvalid = -5603,
    controlPropertyNotFoundErr = -5604,
    menuItemNotFoundErr = -5620,
};

// Control parts.
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlLabelPart = 1,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    // Equal to kControlNoPart, as kControlFocusNoPart is too, so a zero part code means both no
    // part and the whole control.
    kControlEntireControl = 0,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
    kControlStructureMetaPart = -1,
    kControlContentMetaPart = -2,
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
};

// Mouse tracking results.
enum : MouseTrackingResult {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingKeyModifiersChanged = 6,
    kMouseTrackingUserCancelled = 7,
    kMouseTrackingTimedOut = 8,
    kMouseTrackingMouseMoved = 9,
};

// Theme fonts and states.
enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    // Menu, window, button and toolbar fonts are numbered from 100 and the current port's font is
    // 200, apart from the system fonts 0 to 6.
    kThemeMenuTitleFont = 100,
    kThemeMenuItemFont = 101,
    kThemeMenuItemMarkFont = 102,
    kThemeMenuItemCmdKeyFont = 103,
    kThemeWindowTitleFont = 104,
    kThemePushButtonFont = 105,
    kThemeUtilityWindowTitleFont = 106,
    kThemeAlertHeaderFont = 107,
    kThemeToolbarFont = 108,
    kThemeMiniSystemFont = 109,
    kThemeCurrentPortFont = 200,
};
enum : ThemeDrawState {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2,
};
enum : TruncCode {
    truncEnd = 0,
    truncMiddle = 0x4000,
};
enum : SInt16 {
    // Zero leaves justification to the default; left and right are the negative values.
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
};

#pragma once
// Headless windows: class, attributes, global bounds (structure = content, no frame), visibility,
// alpha, title, groups, properties, an event target and a bitmap the views draw into.

#include "standin/toolkit/types.h"

enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kDrawerWindowClass = 20,
};

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1 << 0,
    kWindowHorizontalZoomAttribute = 1 << 1,
    kWindowVerticalZoomAttribute = 1 << 2,
    kWindowCollapseBoxAttribute = 1 << 3,
    kWindowResizableAttribute = 1 << 4,
    kWindowNoActivatesAttribute = 1 << 16,
    kWindowCompositingAttribute = 1 << 19,
    kWindowNoShadowAttribute = 1 << 21,
    kWindowStandardHandlerAttribute = 1 << 25,
    kWindowHideOnFullScreenAttribute = 1 << 26,
    kWindowIgnoreClicksAttribute = 1 << 29,
};

enum : WindowRegionCode {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowGlobalPortRgn = 40,
};

enum : WindowPositionMethod {
    kWindowCenterOnMainScreen = 1,
    kWindowCenterOnParentWindow = 2,
    kWindowAlertPositionOnMainScreen = 4,
};

enum : UInt32 {
    kWindowConstrainMayResize = 1 << 0,
    kWindowConstrainMoveRegardlessOfFit = 1 << 1,
};

enum : WindowTransitionEffect {
    kWindowZoomTransitionEffect = 1,
    kWindowSheetTransitionEffect = 2,
    kWindowSlideTransitionEffect = 3,
    kWindowFadeTransitionEffect = 4,
    kWindowGenieTransitionEffect = 5,
};
enum : WindowTransitionAction {
    kWindowShowTransitionAction = 1,
    kWindowHideTransitionAction = 2,
    kWindowMoveTransitionAction = 3,
    kWindowResizeTransitionAction = 4,
};

enum : WindowGroupAttributes {
    kWindowGroupAttrSelectAsLayer = 1 << 0,
    kWindowGroupAttrMoveTogether = 1 << 1,
    kWindowGroupAttrLayerTogether = 1 << 2,
    kWindowGroupAttrSharedActivation = 1 << 3,
    kWindowGroupAttrHideOnCollapse = 1 << 4,
};

struct WindowDefSpec {
    UInt32 defType;
    union {
        void* defProc;
        SInt16 procID;
    } u;
};
enum : UInt32 {
    kWindowDefProcPtr = 0,
    kWindowDefObjectClass = 1,
    kWindowDefProcID = 2,
};
enum : SInt16 { kWindowSimpleProc = 1136 };

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
    WindowRef* outWindow);
OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass, WindowAttributes attributes,
    const Rect* contentBounds, WindowRef* outWindow);
// Sends 'wind' 73 (closed), disposes the views and ends the window's handlers.
void DisposeWindow(WindowRef window);
Boolean IsValidWindowPtr(WindowRef window);
// The window's drawing port; null for a window that is not live.
CGrafPtr GetWindowPort(WindowRef window);
// A new y-up context (origin at the bottom left) over the window's port, released by the caller.
// What it draws stays in the window's picture, under its views, until the window is disposed.
OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* outContext);
EventTargetRef GetWindowEventTarget(WindowRef window);

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);
void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
OSStatus MoveWindowStructure(WindowRef window, SInt16 h, SInt16 v);
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);
OSStatus RepositionWindow(WindowRef window, WindowRef parent, WindowPositionMethod method);
OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode region, UInt32 options,
    const Rect* screenRect, Rect* outStructure);
// Drags the window along the scripted mouse tracking steps, starting at the global point.
void DragWindow(WindowRef window, Point startPoint, const Rect* boundsRect);

// Show and hide send 'wind' 22 then 24, and 23 then 25.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
void ShowHide(WindowRef window, Boolean show);
Boolean IsWindowVisible(WindowRef window);
void SelectWindow(WindowRef window);
// Recorded; ends in the final state at once.
OSStatus TransitionWindow(WindowRef window, WindowTransitionEffect effect, WindowTransitionAction action,
    const Rect* rect);
OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha);
OSStatus GetWindowAlpha(WindowRef window, CGFloat* outAlpha);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
OSStatus SetWindowModified(WindowRef window, Boolean modified);
// The button Return presses; a nib marks it with default="true". Null when it is gone.
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef button);
OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outButton);
Boolean IsWindowModified(WindowRef window);
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
// Window z-order, front first.
WindowRef GetWindowList();
WindowRef GetNextWindow(WindowRef window);
WindowRef FrontWindow();

OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup);
OSStatus ReleaseWindowGroup(WindowGroupRef group);
OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent);
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
WindowGroupRef GetWindowGroup(WindowRef window);
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
    const void* buffer);
OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
    ByteCount* actualSize, void* buffer);
OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);

namespace standin::toolkit {

// Screens as global rectangles, main screen first (default: one 1440 x 900 screen).
void SetScreens(const std::vector<CGRect>& screens);
std::vector<CGRect> Screens();

// Draws every visible view into the window's bitmap and returns a new image of it (the
// window's alpha applied); the caller releases it.
CGImageRef RenderWindow(WindowRef window);
// Writes the window's picture as PNG (temporary file, then rename); false on failure.
bool SnapshotWindow(WindowRef window, const char* path);

struct Transition {
    WindowRef window;
    WindowTransitionEffect effect;
    WindowTransitionAction action;
};
// Transitions run so far, for tests; cleared by ClearTransitions.
const std::vector<Transition>& Transitions();
void ClearTransitions();

// The definition proc ID a custom window was made from (kWindowSimpleProc: frameless); 0 for
// standard windows.
SInt16 WindowDefinitionProc(WindowRef window);

}

#pragma once
// Views and controls: a tree per window (root, then the content view), IDs and kinds, frames in
// the parent's coordinates, visibility, features, values, text, properties, images, layout and
// coordinate conversion. Views are Core Foundation objects; the window's tree holds one
// reference to each, and a disposed view stops being a valid control handle.

#include "standin/toolkit/types.h"

#include <vector>

enum : HIViewFeatures {
    kHIViewFeatureSupportsEmbedding = 1 << 1,
    kHIViewFeatureAllowsSubviews = 1 << 1,
    kHIViewFeatureGetsFocusOnClick = 1 << 8,
    kHIViewFeatureIsOpaque = 1 << 25,
    kHIViewFeatureDoesNotDraw = 1 << 27,
    kHIViewFeatureIgnoresClicks = 1 << 29,
};
using ControlSize = UInt16;

inline constexpr HIViewID kHIViewWindowContentID { 'wind', 1 };
inline constexpr OSType kControlKindSignatureApple = 'appl';

enum : OSType {
    kControlKindTabs = 'tabs',
    kControlKindBevelButton = 'bevl',
    kControlKindChasingArrows = 'carr',
    kControlKindCheckBox = 'cbox',
    kControlKindCheckBoxGroupBox = 'cgrp',
    kControlKindClock = 'clck',
    kControlKindHIComboBox = 'cbbx',
    kControlKindDisclosureButton = 'disb',
    kControlKindDisclosureTriangle = 'dist',
    kControlKindEditText = 'etxt',
    kControlKindEditUnicodeText = 'eutx',
    kControlKindIcon = 'icon',
    kControlKindIconPushButton = 'picn',
    kControlKindHIImageView = 'imag',
    kControlKindImageWell = 'well',
    kControlKindListBox = 'lbox',
    kControlKindLittleArrows = 'larr',
    kControlKindPicture = 'pict',
    kControlKindPlacard = 'plac',
    kControlKindPopupArrow = 'parr',
    kControlKindPopupButton = 'popb',
    kControlKindPopupGroupBox = 'pgrp',
    kControlKindProgressBar = 'prgb',
    kControlKindPushButton = 'push',
    kControlKindRadioButton = 'rdio',
    kControlKindRadioGroup = 'rgrp',
    kControlKindRelevanceBar = 'relb',
    kControlKindRoundButton = 'rndb',
    kControlKindScrollBar = 'sbar',
    kControlKindHIScrollView = 'scrl',
    kControlKindSeparator = 'sepa',
    kControlKindSlider = 'sldr',
    kControlKindStaticText = 'stxt',
    kControlKindGroupBox = 'grpb',
    kControlKindWindowHeader = 'whed',
    kControlKindDataBrowser = 'datb',
    kControlKindUserPane = 'upan',
};

// Control data tags.
enum : OSType {
    kControlEditTextCFStringTag = 'cfst',
    kControlStaticTextCFStringTag = 'cfst',
    kControlFontStyleTag = 'font',
    kControlEditTextSelectionTag = 'sele',
    kControlBevelButtonMenuHandleTag = 'mhnd',
    kControlBevelButtonMenuRefTag = 'mhnd',
    kControlDataBrowserIncludesFrameAndFocusTag = 'brdr',
};

// An edit field's selection, kept as the field's data.
struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};

struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    UInt16 foreColor[3];
    UInt16 backColor[3];
};

// Layout: binding of edges and positioning (centring) relative to another view.
using HIBindingKind = UInt16;
using HIPositionKind = UInt16;
using HIScaleKind = UInt16;
enum : HIBindingKind {
    kHILayoutBindNone = 0,
    kHILayoutBindMin = 1,
    kHILayoutBindMax = 2,
};
enum : HIPositionKind {
    kHILayoutPositionNone = 0,
    kHILayoutPositionMin = 1,
    kHILayoutPositionCenter = 2,
    kHILayoutPositionMax = 3,
};
struct HISideBinding {
    HIViewRef toView;
    HIBindingKind kind;
    CGFloat offset;
};
struct HIBinding {
    HISideBinding top;
    HISideBinding left;
    HISideBinding bottom;
    HISideBinding right;
};
struct HIAxisScale {
    HIViewRef toView;
    HIScaleKind kind;
    CGFloat ratio;
};
struct HIScaling {
    HIAxisScale x;
    HIAxisScale y;
};
struct HIAxisPosition {
    HIViewRef toView;
    HIPositionKind kind;
    CGFloat offset;
};
struct HIPositioning {
    HIAxisPosition x;
    HIAxisPosition y;
};
struct HILayoutInfo {
    UInt32 version;
    HIBinding binding;
    HIScaling scale;
    HIPositioning position;
};
enum : UInt32 { kHILayoutInfoVersionZero = 0 };

enum : HICoordinateSpace {
    kHICoordSpace72DPIGlobal = 1,
    kHICoordSpaceScreenPixel = 2,
    kHICoordSpaceWindow = 3,
    kHICoordSpaceView = 4,
};

using ControlActionProcPtr = void (*)(ControlRef, ControlPartCode);
using ControlActionUPP = ControlActionProcPtr;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
inline void DisposeControlActionUPP(ControlActionUPP) { }

// Tree.
HIViewRef HIViewGetRoot(WindowRef window);
// Without kWindowCompositingAttribute the window's controls are embedded in its root control (the
// content view here, as the older windows have it); with it, the root view.
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
HIViewRef HIViewGetSuperview(HIViewRef view);
HIViewRef HIViewGetFirstSubview(HIViewRef view);
HIViewRef HIViewGetLastSubview(HIViewRef view);
HIViewRef HIViewGetNextView(HIViewRef view);
HIViewRef HIViewGetPreviousView(HIViewRef view);
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
OSStatus HIViewRemoveFromSuperview(HIViewRef view);
OSStatus EmbedControl(ControlRef control, ControlRef container);
WindowRef HIViewGetWindow(HIViewRef view);
WindowRef GetControlOwner(ControlRef control);
OSErr CountSubControls(ControlRef control, UInt16* outCount);
OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outControl);
// Depth first, the start view included.
OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* outView);
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
OSStatus GetControlID(ControlRef control, ControlID* outID);
OSStatus SetControlID(ControlRef control, const ControlID* id);
// The command a click ending in a part sends (0: none).
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
Boolean IsValidControlHandle(ControlRef control);
EventTargetRef GetControlEventTarget(ControlRef control);
inline EventTargetRef HIObjectGetEventTarget(HIObjectRef object) { return GetControlEventTarget(object); }
void DisposeControl(ControlRef control);

// Creation (hidden window or none: `window` may be null, the view then has no window until added).
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl);
OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
    const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
    UInt16 orientation, UInt16 numTickMarks, Boolean liveTracking, ControlActionUPP action, ControlRef* outControl);
OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum,
    SInt32 maximum, SInt32 increment, ControlRef* outControl);
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean isPassword,
    const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus HIImageViewCreate(CGImageRef image, HIViewRef* outView);

// Geometry.
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outBounds);
// The view as drawn in its window's picture, cut to its frame (the caller releases the image).
OSStatus HIViewCreateOffscreenImage(HIViewRef view, OptionBits options, HIRect* outFrame, CGImageRef* outImage);
OSStatus HIViewPlaceInSuperviewAt(HIViewRef view, CGFloat x, CGFloat y);
OSStatus HIViewMoveBy(HIViewRef view, CGFloat dx, CGFloat dy);
Rect* GetControlBounds(ControlRef control, Rect* outBounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);
OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseLineOffset);
// A null view stands for the window's root view.
OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef source, HIViewRef destination);
OSStatus HIViewConvertRect(HIRect* rect, HIViewRef source, HIViewRef destination);
OSStatus HIPointConvert(HIPoint* point, HICoordinateSpace sourceSpace, void* sourceObject,
    HICoordinateSpace destinationSpace, void* destinationObject);
OSStatus HIRectConvert(HIRect* rect, HICoordinateSpace sourceSpace, void* sourceObject,
    HICoordinateSpace destinationSpace, void* destinationObject);
OSStatus HIViewGetSubviewHit(HIViewRef view, const HIPoint* point, Boolean deep, HIViewRef* outView);
OSStatus HIViewSetLayoutInfo(HIViewRef view, const HILayoutInfo* layout);
OSStatus HIViewGetLayoutInfo(HIViewRef view, HILayoutInfo* outLayout);
// Applies positioning (centring) and edge bindings of the view to its frame.
OSStatus HIViewApplyLayout(HIViewRef view);

// Visibility, features, state.
// Latent visibility is the view's own flag; it is visible when it and its ancestors are and its
// window is shown.
OSStatus HIViewSetVisible(HIViewRef view, Boolean visible);
Boolean HIViewIsVisible(HIViewRef view);
Boolean HIViewIsLatentlyVisible(HIViewRef view);
OSErr ShowControl(ControlRef control);
OSErr HideControl(ControlRef control);
Boolean IsControlVisible(ControlRef control);
OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
// Schedules a redraw of the view's window on the next loop pass.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay);
Boolean HIViewGetNeedsDisplay(HIViewRef view);
void Draw1Control(ControlRef control);
OSStatus HIViewChangeFeatures(HIViewRef view, HIViewFeatures setThese, HIViewFeatures clearThese);
OSStatus HIViewGetFeatures(HIViewRef view, HIViewFeatures* outFeatures);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
OSStatus HIViewSetEnabled(HIViewRef view, Boolean enabled);
Boolean HIViewIsEnabled(HIViewRef view, HIViewRef* outEnabledView);
OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
Boolean IsControlActive(ControlRef control);
Boolean IsControlHilited(ControlRef control);
void HiliteControl(ControlRef control, ControlPartCode part);

// Values are kept pointer-wide; the 32-bit calls clamp to the range. A changed value sends
// 'cntl' 151 to the control.
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);
SInt16 GetControlMinimum(ControlRef control);
SInt16 GetControlMaximum(ControlRef control);
SInt32 GetControlViewSize(ControlRef control);
void SetControlViewSize(ControlRef control, SInt32 size);

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
// 'cfst' data is the control's text (retained on set; a retained copy on get).
OSErr SetControlData(ControlRef control, ControlPartCode part, OSType tag, Size size, const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, OSType tag, Size bufferSize, void* buffer,
    Size* actualSize);
OSErr GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, Size* outSize);
OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount size, const void* data);
OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, ByteCount bufferSize,
    ByteCount* actualSize, void* buffer);
OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, ByteCount* size);
OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag);
void SetControlReference(ControlRef control, SRefCon data);
SRefCon GetControlReference(ControlRef control);
void SetControlAction(ControlRef control, ControlActionUPP action);
ControlActionUPP GetControlAction(ControlRef control);

// Image views draw their image (scaled to fit when asked) with their alpha.
OSStatus HIImageViewSetImage(HIViewRef view, CGImageRef image);
CGImageRef HIImageViewCopyImage(HIViewRef view);
OSStatus HIImageViewSetAlpha(HIViewRef view, CGFloat alpha);
CGFloat HIImageViewGetAlpha(HIViewRef view);
OSStatus HIImageViewSetScaleToFit(HIViewRef view, Boolean scaleToFit);
Boolean HIImageViewGetScaleToFit(HIViewRef view);
OSStatus HIImageViewSetOpaque(HIViewRef view, Boolean opaque);

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled);
OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* outEnabled);
OSStatus SetControlDragTrackingEnabled(ControlRef control, Boolean enabled);

// Mouse tracking on a control along the scripted steps: calls the action procedure with the part
// under the mouse while pressed; returns the part released on, kControlNoPart outside. Released on
// a part, a check box flips its value (a radio button turns on), then the control gets 'cntl' 1
// (kEventControlHit) and, with a command ID, 'cmds' 1 goes to its target with an HICommand from
// the control.
ControlPartCode HandleControlClick(ControlRef control, Point where, UInt32 modifiers, ControlActionUPP action);
ControlPartCode TrackControl(ControlRef control, Point where, ControlActionUPP action);
// The part of the control at a point in the control's coordinates.
ControlPartCode HIViewGetPartHit(HIViewRef view, const HIPoint* point, ControlPartCode* outPart);
OSStatus HIViewClick(HIViewRef view, EventRef mouseDownEvent);
SInt32 SendControlMessage(ControlRef control, SInt16 message, void* param);

namespace standin::toolkit {

// A view of any kind, as a nib makes it; null window for a free view.
ControlRef NewView(WindowRef window, ControlKind kind, const HIRect& frame);
// A click at a point of the window's content (window coordinates): the frontmost enabled control
// there that does not ignore clicks gets 'cntl' 13, then 'cntl' 51 when that is not handled, then
// the standard tracking along the scripted mouse steps; with no such control the window gets
// 'wind' 85. Returns the control hit, or null.
ControlRef ClickInWindow(WindowRef window, HIPoint where, UInt32 modifiers = 0);
// A person's press at a global point, as mouse input: the mouse-down goes through the event
// dispatcher's and the application's handlers to the window under the point, and only when nobody
// there takes it does it become ClickInWindow's click (its held steps tracked along the scripted
// mouse steps). Main thread only. Returns the control the click hit, as ClickInWindow does (the click
// may have disposed of it); null when a handler took the mouse-down, the click hit no control, or
// no window is under the point.
ControlRef PressAtPoint(Point global, UInt32 modifiers = 0, UInt32 clickCount = 1);
// Draw passes the window received, for tests.
unsigned DrawCount(WindowRef window);
// The next CreateEditUnicodeTextControl (any thread) answers `error` and makes nothing.
void FailNextEditTextCreation(OSStatus error);

}

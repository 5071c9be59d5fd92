#pragma once
// Icon Services: counted icons, system icons by creator and type, icons of files and of icon
// family (.icns) files, plotting and hit testing by the icon's opaque pixels.

#include "standin/files.h"
#include "standin/graphics.h"

#include <vector>

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

using IconAlignmentType = SInt16;
using IconTransformType = SInt16;
using IconServicesUsageFlags = UInt32;
using PlotIconRefFlags = UInt32;

enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = kAlignVerticalCenter | kAlignHorizontalCenter,
    kAlignCenterTop = kAlignTop | kAlignHorizontalCenter,
    kAlignCenterBottom = kAlignBottom | kAlignHorizontalCenter,
    kAlignLeft = 0x08,
    kAlignCenterLeft = kAlignVerticalCenter | kAlignLeft,
    kAlignTopLeft = kAlignTop | kAlignLeft,
    kAlignBottomLeft = kAlignBottom | kAlignLeft,
    kAlignRight = 0x0C,
    kAlignCenterRight = kAlignVerticalCenter | kAlignRight,
    kAlignTopRight = kAlignTop | kAlignRight,
    kAlignBottomRight = kAlignBottom | kAlignRight,
};
enum : IconTransformType {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformSelected = 0x4000,
};
enum : IconServicesUsageFlags { kIconServicesNormalUsageFlag = 0 };
enum : PlotIconRefFlags { kPlotIconRefNormalFlags = 0 };
enum : OSType {
    kSystemIconsCreator = 'macs',
    kQuestionMarkIcon = 'ques',
    kGenericDocumentIcon = 'docu',
    kGenericFolderIcon = 'fldr',
    kGenericApplicationIcon = 'APPL',
    kInternetLocationFTPIcon = 'ilft',
    kInternetLocationHTTPIcon = 'ilht',
    kInternetLocationMailIcon = 'ilma',
    kInternetLocationNewsIcon = 'ilnw',
    kInternetLocationGenericIcon = 'ilge',
};
enum : OSErr {
    noSuchIconErr = -2582,
    invalidIconRefErr = -2580,
};

// A system icon; every type has a picture of its own (a pattern made from the type code, with
// transparent corners and a mark in the top-left quarter so orientation shows).
OSErr GetIconRef(SInt16 vRefNum, OSType creator, OSType iconType, IconRef* outIcon);
OSErr AcquireIconRef(IconRef icon);
OSErr ReleaseIconRef(IconRef icon);
Boolean IsValidIconRef(IconRef icon);
OSErr GetIconRefOwners(IconRef icon, UInt16* owners);

// Plots into the context, aspect-fitted into the rectangle by the alignment, right side up in a
// y-up context.
OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType align,
    IconTransformType transform, const RGBColor* labelColor, PlotIconRefFlags flags, IconRef icon);
// Plots into the current port (standin::graphics::CurrentPort, y-down); paramErr when there is none.
OSErr PlotIconRef(const Rect* rect, IconAlignmentType align, IconTransformType transform,
    IconServicesUsageFlags usage, IconRef icon);
// Whether the point falls on an opaque pixel of the icon plotted into the rectangle.
Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align,
    IconServicesUsageFlags usage, IconRef icon);
// Whether any opaque pixel of the plotted icon lies in the test rectangle.
Boolean RectInIconRef(const Rect* testRect, const Rect* iconRect, IconAlignmentType align,
    IconServicesUsageFlags usage, IconRef icon);

// Icons of file-system items, by FSRef or (ours) by POSIX path.
OSErr GetIconRefFromFileInfo(const FSRef* ref, UniCharCount nameLength, const UniChar* name, UInt32 whichInfo,
    const void* catalogInfo, IconServicesUsageFlags usage, IconRef* outIcon, SInt16* outLabel);
OSErr RegisterIconRefFromFSRef(OSType creator, OSType iconType, const FSRef* iconFile, IconRef* outIcon);
// The icon of the item at the path: a folder gets 'fldr', anything else 'docu'; fnfErr when absent.
OSErr GetIconRefFromFileAtPath(const char* posixPath, IconRef* outIcon);
// Registers the largest PNG element of an icon family file as the icon of (creator, type) and
// returns it; an unreadable file or one without PNG elements gives noSuchIconErr.
OSErr RegisterIconRefFromIconFileAtPath(OSType creator, OSType iconType, const char* posixPath, IconRef* outIcon);
OSErr UnregisterIconRef(OSType creator, OSType iconType);
// (ours) An icon family file read into an icon of its own, registered under no type: its largest
// PNG element; an unreadable file or one without PNG elements gives noSuchIconErr.
OSErr GetIconRefFromIconFamilyFileAtPath(const char* posixPath, IconRef* outIcon);

namespace standin::icons {

// The icon's picture (owned by the icon).
CGImageRef ImageOf(IconRef icon);
// The opaque pixels of the icon plotted into the rectangle, as one rectangle per run of a pixel row.
std::vector<Rect> OpaqueRects(IconRef icon, const Rect& iconRect, IconAlignmentType align);
std::size_t LiveIconCount();

}

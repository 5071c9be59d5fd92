/*
 * Keeps one document view's state in a single static record and drives it from Carbon events. The
 * mouse handlers drag scroll-bar thumbs, the wheel handler scrolls or zooms, and an
 * application-wide key handler zooms on key codes 24 and 27 with Command. The draw handler paints
 * the picture at the current zoom and scroll offsets. SetUpDocumentView attaches the window, bars
 * and handlers, and TearDownDocumentView clears them. Every handled input is also logged as text.
 * The wheel's choice between scrolling and zooming follows a flag that SetZoomWithScrollWheel sets
 * while it writes a preferences file.
 */
#include "document_view.h"
#include "document_picture.h"
#include "scroll_bars.h"
#include "windows_model.h"

#include "standin/events.h"
#include "standin/files.h"
#include "standin/suitehost/host_document.h"
#include "standin/toolkit.h"
#include "standin/toolkit/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace standin::suitehost {

namespace {

// Zoom levels in percent, in ascending order. Zoom only moves between these, so a level set some
// other way snaps to the next step above or below it.
constexpr double kZoomSteps[] {25, 33.33, 50, 66.67, 100, 200, 300, 400, 500, 600, 700, 800, 1200, 1600};
constexpr SInt16 kImageMargin = 10;
constexpr UInt32 kCommandKey = 256;
constexpr UInt32 kOptionKey = 2048;
constexpr char kPreferenceKey[] = "zoomWithScrollWheelbool";
constexpr char kSettingsFolder[] = "Adobe Photoshop CS2 Settings";
constexpr char kPreferencesFile[] = "Adobe Photoshop CS2 Prefs.psp";

// Keeps the bar's value and the mouse point at the press. Each drag event then sets the value from
// the original plus the total movement, so errors do not accumulate.
struct ThumbDrag {
    ControlRef bar = nullptr;
    SInt32 startValue = 0;
    Point start {};
};

struct DocumentView {
    WindowRef window = nullptr;
    std::string name = "Untitled-1";
    double zoom = 100;
    bool withAt = true;
    ControlRef bars[2] {};
    ThumbDrag drag;
    bool zoomWithScrollWheel = false;
    std::string settingsFolder = kSettingsFolder;
    std::string preferencesFile = kPreferencesFile;
    std::vector<std::string> events;
    EventHandlerRef keyHandler = nullptr;
};

DocumentView& View()
{
    // There is one view per process. Setup and teardown reset parts of it rather than replacing
    // it.
    static DocumentView view;
    return view;
}

std::string ZoomText(double zoom)
{
    char text[32];
    // Rounds to one decimal and lets %g drop trailing zeros, so 33.33 shows as 33.3 and 100 as
    // 100.
    std::snprintf(text, sizeof text, "%g", std::round(zoom * 10) / 10);
    return text;
}

void UpdateTitle()
{
    DocumentView& view = View();
    if (!view.window)
        return;
    // For example, "Untitled-1 @ 100%" when withAt is set, or "Untitled-1 (100%)" when it is not.
    const std::string title = view.withAt ? view.name + " @ " + ZoomText(view.zoom) + "%"
                                          : view.name + " (" + ZoomText(view.zoom) + "%)";
    CFStringRef text = CFStringCreateWithCString(nullptr, title.c_str(), kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(view.window, text);
    CFRelease(text);
}

Rect ContentBounds()
{
    Rect bounds {};
    if (View().window)
        GetWindowBounds(View().window, kWindowContentRgn, &bounds);
    return bounds;
}

void Redraw()
{
    DocumentView& view = View();
    if (!view.window)
        return;
    const Rect content = ContentBounds();
    const Rect area = DocumentArea();
    // The image sits in the document area with a margin around it.
    const Rect local {SInt16(area.top - content.top + kImageMargin), SInt16(area.left - content.left + kImageMargin),
        SInt16(area.bottom - content.top - kImageMargin), SInt16(area.right - content.left - kImageMargin)};
    InvalWindowRect(view.window, &local);
}

void Zoom(bool in)
{
    DocumentView& view = View();
    // The ±0.001 tolerance makes a zoom that sits exactly on a step count as that step. At 100,
    // zooming in finds the first step above 100.001, which is 200. Zooming out finds the first
    // step not below 99.999, which is 100, and then steps back to 66.67.
    const double* step = in ? std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), view.zoom + 0.001)
                            : std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), view.zoom - 0.001);
    // Zooming in at 1600 or above does nothing. Zooming out at 25 or below finds the first step,
    // and the check below returns.
    if (in && step == std::end(kZoomSteps))
        return;
    if (!in) {
        if (step == std::begin(kZoomSteps))
            return;
        --step;
    }
    view.zoom = *step;
    UpdateTitle();
    Redraw();
}

void Scroll(ControlRef bar, SInt32 by)
{
    if (!bar)
        return;
    // The new value is clamped to the bar's range, so a large delta stops at either end.
    const SInt32 value = std::clamp(GetControl32BitValue(bar) + by, GetControl32BitMinimum(bar), GetControl32BitMaximum(bar));
    SetControl32BitValue(bar, value);
    Redraw();
}

bool Marked(EventRef event)
{
    char marker = 0;
    // True only when the event carries a one-char 'TrLe' parameter. It is used only to tag log
    // lines.
    return GetEventParameter(event, 'TrLe', typeChar, nullptr, sizeof marker, nullptr, &marker) == noErr;
}

std::string PointText(Point where) { return std::to_string(where.h) + "," + std::to_string(where.v); }

bool Inside(Point where, const Rect& rect)
{
    return where.h >= rect.left && where.h < rect.right && where.v >= rect.top && where.v < rect.bottom;
}

OSStatus DocumentMouse(EventHandlerCallRef, EventRef event, void*)
{
    DocumentView& view = View();
    Point where {};
    if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) != noErr)
        return eventNotHandledErr;
    const EventKind kind = GetEventKind(event);
    // Any event kind other than down or up is logged as "dragged".
    const char* name = kind == kEventMouseDown ? "down " : kind == kEventMouseUp ? "up " : "dragged ";
    view.events.push_back(name + PointText(where) + (Marked(event) ? " TrLe" : ""));
    if (kind == kEventMouseDown) {
        // A press starts a drag only on a scroll-bar thumb. Other presses are logged but left
        // unhandled for other handlers.
        ControlRef bar = detail::ThumbAt(view.window, view.bars, where);
        if (!bar)
            return eventNotHandledErr;
        view.drag = {bar, GetControl32BitValue(bar), where};
        return noErr;
    }
    // Drag and up events that arrive with no drag in progress pass through.
    if (!view.drag.bar)
        return eventNotHandledErr;
    const bool horizontal = toolkit::IsHorizontalScrollBar(view.drag.bar);
    // Movement along the bar's own axis, measured from the press point rather than from the
    // previous event.
    const SInt32 pixels = horizontal ? where.h - view.drag.start.h : where.v - view.drag.start.v;
    const SInt32 value = toolkit::DraggedScrollBarValue(view.drag.bar, view.drag.startValue, pixels);
    if (value != GetControl32BitValue(view.drag.bar)) {
        SetControl32BitValue(view.drag.bar, value);
        Redraw();
    }
    // The up event still applies its final position before the drag is cleared.
    if (kind == kEventMouseUp)
        view.drag = {};
    return noErr;
}

OSStatus DocumentWheel(EventHandlerCallRef, EventRef event, void*)
{
    DocumentView& view = View();
    const detail::WheelInput wheel = detail::ReadWheel(event);
    const auto& [where, modifiers, axis, delta] = wheel;
    view.events.push_back(detail::WheelText(wheel) + (Marked(event) ? " TrLe" : ""));
    // The event is logged first, so wheel events outside the document area, or with zero delta,
    // appear in the log even though they pass through.
    if (!Inside(where, DocumentArea()) || delta == 0)
        return eventNotHandledErr;
    const bool option = modifiers & kOptionKey;
    const bool command = modifiers & kCommandKey;
    bool zoom = false;
    ControlRef bar = nullptr;
    // Without the preference, Option zooms and the wheel axis picks the bar: axis 1 picks bars[1]
    // and anything else picks bars[0]. With the preference, the wheel zooms unless Option is held,
    // and then Command picks bars[0] instead of bars[1].
    if (!view.zoomWithScrollWheel) {
        zoom = option;
        bar = view.bars[axis == 1 ? 1 : 0];
    } else {
        zoom = !option;
        bar = view.bars[command ? 0 : 1];
    }
    // A positive delta zooms in. Scrolling negates the delta, so a delta of 3 lowers the bar by 3
    // units.
    if (zoom)
        Zoom(delta > 0);
    else
        Scroll(bar, -delta);
    return noErr;
}

OSStatus ZoomKeys(EventHandlerCallRef, EventRef event, void*)
{
    DocumentView& view = View();
    UInt32 keyCode = 0;
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if (!(modifiers & kCommandKey) || (keyCode != 24 && keyCode != 27))
        return eventNotHandledErr;
    // Keys are taken only while the document is the front non-floating window, so this
    // application-wide handler leaves other windows' keys alone.
    if (!view.window || FrontNonFloatingWindow() != view.window)
        return eventNotHandledErr;
    view.events.push_back(std::string("key ") + (keyCode == 24 ? "=" : "-") + " mods " + std::to_string(modifiers)
        + (Marked(event) ? " TrLe" : ""));
    Zoom(keyCode == 24);
    return noErr;
}

// Pixels of the picture one unit of a scroll bar moves it by: a wheel line, as the host scrolls it.
constexpr double kPixelsPerScrollUnit = 16;

double Scrolled(ControlRef bar)
{
    // The bar's value above its minimum, times 16. A value 3 above the minimum scrolls 48 pixels,
    // and a removed bar scrolls 0.
    return bar ? (GetControl32BitValue(bar) - GetControl32BitMinimum(bar)) * kPixelsPerScrollUnit : 0.0;
}

OSStatus DrawContent(EventHandlerCallRef, EventRef event, void*)
{
    DocumentView& view = View();
    CGContextRef context = nullptr;
    if (!view.window
        || GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context)
            != noErr
        || !context)
        return eventNotHandledErr;
    const Rect content = ContentBounds();
    const Rect area = DocumentArea();
    // The document area in window-local coordinates, which DrawDocumentPicture clips to.
    const CGRect local = CGRectMake(area.left - content.left, area.top - content.top, area.right - area.left,
        area.bottom - area.top);
    detail::DrawDocumentPicture(context, local, view.zoom, Scrolled(view.bars[0]), Scrolled(view.bars[1]));
    return noErr;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Writes a sibling ".tmp" file and then renames it over path, so path holds either its old
    // contents or the whole new contents.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        // A failed write returns false before the rename, so path is left untouched.
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}

namespace detail {

void SetUpDocumentView(WindowRef document)
{
    DocumentView& view = View();
    // Zoom, title style, drag and log are reset. The document name, the wheel flag and the
    // preference file names carry over from before.
    view.window = document;
    view.zoom = 100;
    view.withAt = true;
    view.drag = {};
    view.events.clear();
    detail::AddDocumentScrollBars(document, view.bars);
    static const EventTypeSpec mouse[] {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseDragged},
        {kEventClassMouse, kEventMouseUp}};
    InstallEventHandler(GetWindowEventTarget(document), DocumentMouse, std::size(mouse), mouse, nullptr, nullptr);
    static const EventTypeSpec wheel {kEventClassMouse, kEventMouseWheelMoved};
    InstallEventHandler(GetWindowEventTarget(document), DocumentWheel, 1, &wheel, nullptr, nullptr);
    HIViewRef contentView = nullptr;
    static const EventTypeSpec draw {kEventClassControl, kEventControlDraw};
    if (HIViewFindByID(HIViewGetRoot(document), kHIViewWindowContentID, &contentView) == noErr && contentView)
        InstallEventHandler(GetControlEventTarget(contentView), DrawContent, 1, &draw, nullptr, nullptr);
    static const EventTypeSpec key {kEventClassKeyboard, kEventRawKeyDown};
    // The key handler lives on the application target and is installed once, guarded by
    // keyHandler. The window's mouse, wheel and draw handlers are installed on every call.
    if (!view.keyHandler)
        InstallEventHandler(GetApplicationEventTarget(), ZoomKeys, 1, &key, nullptr, &view.keyHandler);
    UpdateTitle();
}

// Removes only the application-wide key handler. It restores the wheel flag and file names to
// their defaults but keeps zoom, name and title style.
void TearDownDocumentView()
{
    DocumentView& view = View();
    if (view.keyHandler)
        RemoveEventHandler(view.keyHandler);
    view.keyHandler = nullptr;
    view.window = nullptr;
    view.bars[0] = view.bars[1] = nullptr;
    view.drag = {};
    view.events.clear();
    view.zoomWithScrollWheel = false;
    view.settingsFolder = kSettingsFolder;
    view.preferencesFile = kPreferencesFile;
}

}

Rect DocumentArea()
{
    Rect area = ContentBounds();
    // The document area is the content region minus the scroll-bar strips on the right and at the
    // bottom.
    area.right = SInt16(area.right - toolkit::kScrollBarThickness);
    area.bottom = SInt16(area.bottom - toolkit::kScrollBarThickness);
    return area;
}

// n counts from 1: 1 gives bars[0], 2 gives bars[1], and any other n gives null.
ControlRef DocumentScrollBar(int n) { return n == 1 || n == 2 ? View().bars[n - 1] : nullptr; }

void RemoveDocumentScrollBar(int n)
{
    if (ControlRef bar = DocumentScrollBar(n)) {
        // A drag on the bar being disposed is dropped, so later drag events do not touch it.
        if (View().drag.bar == bar)
            View().drag = {};
        DisposeControl(bar);
        View().bars[n - 1] = nullptr;
    }
}

double DocumentZoom() { return View().zoom; }

// Accepts any value and only retitles. The next Zoom call snaps it onto kZoomSteps.
void SetDocumentZoom(double percent)
{
    View().zoom = percent;
    UpdateTitle();
}

void SetDocumentName(const std::string& name)
{
    View().name = name;
    UpdateTitle();
}

void SetDocumentTitleWithAt(bool withAt)
{
    View().withAt = withAt;
    UpdateTitle();
}

// Returns an empty string when the user preferences folder cannot be found or created, or when its
// path cannot be made into the 1024-byte buffer.
std::string PreferencesFilePath()
{
    FSRef preferences {};
    if (FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &preferences) != noErr)
        return {};
    UInt8 path[1024] {};
    if (FSRefMakePath(&preferences, path, sizeof path) != noErr)
        return {};
    return reinterpret_cast<const char*>(path) + ("/" + View().settingsFolder + "/" + View().preferencesFile);
}

void SetPreferencesFileNames(const std::string& folder, const std::string& file)
{
    View().settingsFolder = folder;
    View().preferencesFile = file;
}

bool SetZoomWithScrollWheel(WheelPreferenceFile file)
{
    // The flag is set before any file work, so it takes effect even when the file cannot be
    // written.
    View().zoomWithScrollWheel = file == WheelPreferenceFile::on;
    const std::string path = PreferencesFilePath();
    if (path.empty())
        return false;
    std::error_code error;
    if (file == WheelPreferenceFile::noFile) {
        // Removing a file that does not exist sets no error, so noFile also succeeds when there
        // was no file.
        std::filesystem::remove(path, error);
        return !error;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    // The length is given explicitly because the literal holds NUL bytes, which would otherwise
    // end the string early.
    std::string bytes("8BPF\0\0\0\x02rulerUnitslong\0\0\0\x01", 26);
    // The cases differ only in what follows that prefix. Either the wheel key is followed by a 1
    // or 0 byte and then the tooltip entry, or the tooltip entry stands alone, or the wheel key
    // ends the file with no byte after it.
    switch (file) {
    case WheelPreferenceFile::on: bytes += kPreferenceKey + std::string(1, '\x01') + "showToolTipsbool\x01"; break;
    case WheelPreferenceFile::off: bytes += kPreferenceKey + std::string(1, '\0') + "showToolTipsbool\x01"; break;
    case WheelPreferenceFile::keyMissing: bytes += "showToolTipsbool\x01"; break;
    case WheelPreferenceFile::keyAtEnd: bytes += kPreferenceKey; break;
    case WheelPreferenceFile::noFile: break;
    }
    return WriteWholeFile(path, bytes);
}

bool ZoomWithScrollWheel() { return View().zoomWithScrollWheel; }

const std::vector<std::string>& DocumentEvents() { return View().events; }
void ClearDocumentEvents() { View().events.clear(); }

}

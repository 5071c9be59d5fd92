/*
 * Creates, fills and tears down the image editor's document, options bar, brush panel and dialog,
 * all held in the one Windows record from TheWindows. SetUpWindows runs first: RebuildOptionsBar
 * and SetOptionsBarLayout do nothing until a document exists, and they make the bar on demand.
 * Each value field is registered in fieldKeys; before a window's controls are disposed, its
 * entries are erased and an edit in it is ended. Panel fields mirror the brush through
 * BrushChanged, while bar fields keep their values in options, keyed by tool and option.
 */
#include "document_view.h"
#include "model.h"
#include "windows_model.h"

#include "standin/events.h"

#include <algorithm>

namespace standin::suitehost {

namespace detail {

namespace {

// Rects are {top, left, bottom, right}: the bar is 31 pixels tall and 1024 wide, the size BarDraw
// fills.
constexpr Rect kBarBounds {22, 0, 53, 1024};
constexpr Rect kPanelBounds {53, 70, 173, 290};
constexpr Rect kDocumentBounds {120, 100, 720, 900};
constexpr Rect kDialogBounds {300, 400, 450, 700};
// The preview's horizontal span in the bar's content, shared by the click test, the drawing and
// BrushChanged's invalidation.
constexpr SInt16 kPreviewLeft = 70;
constexpr SInt16 kPreviewRight = 150;
constexpr WindowAttributes kDocumentAttributes = kWindowCloseBoxAttribute | kWindowHorizontalZoomAttribute
    | kWindowVerticalZoomAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute
    | kWindowInWindowMenuAttribute;

struct PanelField {
    const char* property;
    int minimum;
    int maximum;
};
// MakePanel stacks these 30 pixels apart from y 10, so hardness sits at 40 and spacing at 70.
const PanelField kPanelFields[] = {{"masterDiameter", 1, 2500}, {"hardness", 0, 100}, {"spacing", 1, 1000}};

WindowRef NewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& bounds, const char* title)
{
    WindowRef window = nullptr;
    CreateNewWindow(windowClass, attributes, &bounds, &window);
    CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(window, text);
    CFRelease(text);
    return window;
}

// The slot is nulled through the reference, so a second call or a never-made window does nothing
// more.
void Dispose(WindowRef& window)
{
    if (window)
        DisposeWindow(window);
    window = nullptr;
}

void ShowPanel(bool shown)
{
    Windows& w = TheWindows();
    // Nothing happens when the panel is already in the wanted state, so a repeated click neither
    // refreshes nor reselects it.
    if (!w.panel || bool(IsWindowVisible(w.panel)) == shown)
        return;
    if (shown) {
        // Fields are loaded from the brush before showing, so the panel never appears with stale
        // values.
        BrushChanged();
        ShowWindow(w.panel);
        SelectWindow(w.panel);
    } else
        HideWindow(w.panel);
}

// However the panel is shown or hidden (also by a plug-in), the host follows.
OSStatus PanelShownOrHidden(EventHandlerCallRef, EventRef event, void*)
{
    Windows& w = TheWindows();
    const bool shown = GetEventKind(event) == kEventWindowShown;
    // On hide, an edit in a panel field is dropped uncommitted; an edit in the bar is left alone.
    if (!shown && w.edit.control && GetControlOwner(w.edit.control) == w.panel)
        EndEdit();
    w.log.push_back(shown ? "panel shown" : "panel hidden");
    // Not-handled lets later handlers of show and hide run as well.
    return eventNotHandledErr;
}

// A click on the brush preview shows the panel; a click anywhere else in the bar hides it.
OSStatus BarMouseDown(EventHandlerCallRef, EventRef event, void*)
{
    Windows& w = TheWindows();
    Point where {};
    if (!w.bar || GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) != noErr)
        return eventNotHandledErr;
    Rect bounds {};
    GetWindowBounds(w.bar, kWindowContentRgn, &bounds);
    // Only the horizontal offset counts: with the content at x 100, h 180 gives 80 and shows the
    // panel; h 250 gives 150 and hides it.
    const int x = where.h - bounds.left;
    if (x >= kPreviewLeft && x < kPreviewRight) {
        ShowPanel(true);
        return noErr;
    }
    ShowPanel(false);
    // Not-handled lets the bar's own controls still take the click once the panel is hidden.
    return eventNotHandledErr;
}

// Escape in the panel hides it.
OSStatus PanelKey(EventHandlerCallRef, EventRef event, void*)
{
    UInt32 keyCode = 0;
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    // Every other key is passed on unhandled.
    if (keyCode != 53)
        return eventNotHandledErr;
    ShowPanel(false);
    return noErr;
}

// The brush preview: the target brush's tip, as large as its diameter allows.
OSStatus BarDraw(EventHandlerCallRef, EventRef event, void*)
{
    CGContextRef context = nullptr;
    if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context) != noErr)
        return eventNotHandledErr;
    CGContextSetRGBFillColor(context, 0.85, 0.85, 0.85, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 1024, 31));
    // Clamped to 2..27 to fit the 31-pixel bar: a 300-pixel brush draws 27 wide from x 96.5, y 2,
    // centred on x 110.
    const CGFloat diameter = std::clamp<CGFloat>(Brush().at("masterDiameter").value, 2, 27);
    CGContextSetRGBFillColor(context, 0.1, 0.1, 0.1, 1);
    CGContextFillEllipseInRect(context,
        CGRectMake((kPreviewLeft + kPreviewRight - diameter) / 2, (31 - diameter) / 2, diameter, diameter));
    return noErr;
}

void MakeBar()
{
    Windows& w = TheWindows();
    w.bar = NewWindow(kFloatingWindowClass, kWindowNoAttributes, kBarBounds, "Options");
    static const EventTypeSpec mouseDown {kEventClassMouse, kEventMouseDown};
    InstallEventHandler(GetWindowEventTarget(w.bar), BarMouseDown, 1, &mouseDown, nullptr, nullptr);
    ControlRef root = nullptr;
    GetRootControl(w.bar, &root);
    static const EventTypeSpec draw {kEventClassControl, kEventControlDraw};
    // The draw handler sits on the root view, which the invalidations in Fill and BrushChanged
    // make redraw.
    InstallEventHandler(GetControlEventTarget(root), BarDraw, 1, &draw, nullptr, nullptr);
    ShowWindow(w.bar);
}

void MakePanel()
{
    Windows& w = TheWindows();
    w.panel = NewWindow(kFloatingWindowClass, kWindowNoAttributes, kPanelBounds, "Brushes");
    SInt16 top = 10;
    for (const auto& [property, minimum, maximum] : kPanelFields) {
        // Each field gets the key "brush.<property>", which BrushChanged cuts back to the property
        // name.
        const BarControl spec {'upan', property, 120, 200, property, minimum, maximum, 0};
        // Starts at 0; ShowPanel calls BrushChanged before the panel first appears, loading the
        // brush's values.
        ControlRef field = MakeField(w.panel, spec, std::string("brush.") + property, 0);
        Rect frame {top, 120, SInt16(top + 22), 200};
        SetControlBounds(field, &frame);
        top += 30;
    }
    static const EventTypeSpec keyDown {kEventClassKeyboard, kEventRawKeyDown};
    InstallEventHandler(GetWindowEventTarget(w.panel), PanelKey, 1, &keyDown, nullptr, nullptr);
    static const EventTypeSpec visibility[] {{kEventClassWindow, kEventWindowShown}, {kEventClassWindow, kEventWindowHidden}};
    InstallEventHandler(GetWindowEventTarget(w.panel), PanelShownOrHidden, 2, visibility, nullptr, nullptr);
}

void Fill(const std::vector<BarControl>& layout, const std::string& tool)
{
    Windows& w = TheWindows();
    // The bar's keys are erased while their controls still exist to be asked for their owner;
    // panel entries stay.
    for (auto field = w.fieldKeys.begin(); field != w.fieldKeys.end();)
        field = GetControlOwner(field->first) == w.bar ? w.fieldKeys.erase(field) : std::next(field);
    if (w.edit.control && GetControlOwner(w.edit.control) == w.bar)
        EndEdit();
    ControlRef root = nullptr;
    GetRootControl(w.bar, &root);
    // Disposes the first subview until none is left, whatever the previous layout held.
    while (ControlRef old = HIViewGetFirstSubview(root))
        DisposeControl(old);
    for (const BarControl& spec : layout) {
        // Only an 'upan' entry with an option name becomes a value field; anything else becomes a
        // plain titled control of that kind.
        if (spec.kind == 'upan' && !spec.option.empty()) {
            const std::string key = tool + "." + spec.option;
            // emplace keeps an existing value, so an option set to 50 for a tool still shows 50
            // after a rebuild; the layout's initial value is used only the first time.
            auto value = w.options.emplace(key, spec.initial).first;
            MakeField(w.bar, spec, key, value->second);
            continue;
        }
        const HIRect frame = CGRectMake(spec.left, 4, spec.right - spec.left, 22);
        ControlRef control = standin::toolkit::NewView(w.bar, ControlKind {kControlKindSignatureApple, spec.kind}, frame);
        CFStringRef title = CFStringCreateWithCString(nullptr, spec.title.c_str(), kCFStringEncodingUTF8);
        SetControlTitleWithCFString(control, title);
        CFRelease(title);
    }
    InvalWindowRect(w.bar, nullptr);
}

std::string CurrentToolID()
{
    // Returns an empty ID when no listed tool has the current class, and LayoutOf receives that.
    for (const Tool& tool : Tools())
        if (tool.toolClass == CurrentToolClass())
            return tool.stringID;
    return {};
}

}

Windows& TheWindows()
{
    static Windows windows;
    return windows;
}

void RebuildOptionsBar()
{
    Windows& w = TheWindows();
    if (!w.document)
        return;
    if (!w.bar)
        MakeBar();
    const std::string tool = CurrentToolID();
    Fill(LayoutOf(tool), tool);
}

void BrushChanged()
{
    Windows& w = TheWindows();
    for (const auto& [field, key] : w.fieldKeys)
        if (GetControlOwner(field) == w.panel && field != w.edit.control) {
            const double value = Brush().at(key.substr(6)).value;
            // The value is truncated, so 12.7 shows as 12 in both the control value and its title.
            SetControl32BitValue(field, SInt32(value));
            CFStringRef text = CFStringCreateWithCString(nullptr, std::to_string(SInt32(value)).c_str(), kCFStringEncodingUTF8);
            SetControlTitleWithCFString(field, text);
            CFRelease(text);
        }
    if (w.bar) {
        // Only the preview strip is invalidated, not the whole bar.
        const Rect preview {0, kPreviewLeft, 31, kPreviewRight};
        InvalWindowRect(w.bar, &preview);
    }
}

}

using detail::TheWindows;

void SetUpWindows()
{
    detail::Windows& w = TheWindows();
    if (w.document)
        return;
    w.document = detail::NewWindow(kDocumentWindowClass, detail::kDocumentAttributes, detail::kDocumentBounds, "Untitled-1");
    // The bar is filled last because RebuildOptionsBar returns early until the document slot is
    // set.
    detail::SetUpDocumentView(w.document);
    ShowWindow(w.document);
    detail::MakePanel();
    detail::RebuildOptionsBar();
}

void TearDownWindows()
{
    detail::Windows& w = TheWindows();
    // The edit is ended and the keys cleared before any window goes, so nothing refers to disposed
    // controls.
    detail::EndEdit();
    w.fieldKeys.clear();
    detail::TearDownDocumentView();
    for (WindowRef* window : {&w.dialog, &w.panel, &w.bar, &w.document})
        detail::Dispose(*window);
    // Clearing options means a later SetUpWindows starts again from each layout's initial values.
    w.options.clear();
    w.log.clear();
}

WindowRef DocumentWindow() { return TheWindows().document; }
WindowRef OptionsBar() { return TheWindows().bar; }
WindowRef BrushPanel() { return TheWindows().panel; }
WindowRef Dialog() { return TheWindows().dialog; }

void OpenDialog()
{
    detail::Windows& w = TheWindows();
    // Only one dialog exists at a time; a call while it is open does nothing.
    if (w.dialog)
        return;
    w.dialog = detail::NewWindow(kMovableModalWindowClass, kWindowNoAttributes, detail::kDialogBounds, "Image Size");
    ShowWindow(w.dialog);
    SelectWindow(w.dialog);
}

void CloseDialog() { detail::Dispose(TheWindows().dialog); }

void SetOptionsBarShown(bool shown)
{
    // Without a bar nothing happens; fields and stored options are kept either way.
    if (WindowRef bar = TheWindows().bar)
        shown ? ShowWindow(bar) : HideWindow(bar);
}

void RemoveOptionsBar()
{
    detail::Windows& w = TheWindows();
    if (w.edit.control && GetControlOwner(w.edit.control) == w.bar)
        detail::EndEdit();
    for (auto field = w.fieldKeys.begin(); field != w.fieldKeys.end();)
        field = GetControlOwner(field->first) == w.bar ? w.fieldKeys.erase(field) : std::next(field);
    // The bar window itself goes; the next rebuild or layout call makes a new one, and stored
    // options remain.
    detail::Dispose(w.bar);
}

void SetOptionsBarLayout(const std::vector<BarControl>& controls)
{
    detail::Windows& w = TheWindows();
    if (!w.document)
        return;
    if (!w.bar)
        detail::MakeBar();
    // Fields here are keyed under "test", apart from every real tool's options.
    detail::Fill(controls, "test");
}

const std::map<std::string, int>& Options() { return TheWindows().options; }
const std::vector<std::string>& WindowLog() { return TheWindows().log; }

}

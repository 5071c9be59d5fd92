/*
 * Reports the host's document view as key=value lines and runs the two document commands.
 * DocumentState reads the document window, its zoom and scroll bars, the focus and the document's
 * recorded events from the host module. RunDocumentCommand answers "ok" or an "error ..." line, or
 * nullopt for a verb it does not know so the caller can try other handlers.
 */
#include "DocumentState.h"

#include "standin/suitehost/host_document.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"

#include <cstdio>
#include <sstream>
#include <utility>

namespace suitehost {

namespace host = standin::suitehost;

namespace {

std::string Title(WindowRef window)
{
    CFStringRef title = nullptr;
    // A null window or a failed title copy gives an empty title rather than an error.
    if (!window || CopyWindowTitleAsCFString(window, &title) != noErr || !title)
        return {};
    std::string text = standin::cf::ToUtf8(title);
    // The copied title is our reference, released once converted.
    CFRelease(title);
    return text;
}

// The control's number among its window's direct sub-controls, as in the window.N.control.M lines.
int ControlNumber(WindowRef window, ControlRef control)
{
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    int number = 0;
    // Counts only the direct children of the root control, from 0; a nested control gives -1.
    for (ControlRef child = HIViewGetFirstSubview(root); child; child = HIViewGetNextView(child), ++number)
        if (child == control)
            return number;
    return -1;
}

void ScrollBar(std::ostringstream& out, const char* name, int n)
{
    // Bar 1 is horizontal and 2 vertical, as the calls below use; a missing bar writes no line.
    ControlRef bar = host::DocumentScrollBar(n);
    if (!bar)
        return;
    // For example, value 30 within 0 to 100 gives "document.0.scroll.horizontal=30|0..100".
    out << "document.0.scroll." << name << "=" << GetControl32BitValue(bar) << "|" << GetControl32BitMinimum(bar)
        << ".." << GetControl32BitMaximum(bar) << "\n";
}

const std::pair<const char*, host::WheelPreferenceFile> kPreferenceModes[] {
    {"on", host::WheelPreferenceFile::on},
    {"off", host::WheelPreferenceFile::off},
    {"key-missing", host::WheelPreferenceFile::keyMissing},
    {"key-at-end", host::WheelPreferenceFile::keyAtEnd},
    {"no-file", host::WheelPreferenceFile::noFile},
};

}

std::string DocumentState()
{
    std::ostringstream out;
    if (WindowRef document = host::DocumentWindow()) {
        char zoom[32];
        // %g keeps the zoom short: 1.0 prints "1" and 1.5 prints "1.5".
        std::snprintf(zoom, sizeof zoom, "%g", host::DocumentZoom());
        out << "document.0.title=" << Title(document) << "\ndocument.0.zoom=" << zoom << "\n";
        ScrollBar(out, "horizontal", 1);
        ScrollBar(out, "vertical", 2);
    }
    out << "document.zoomwheel=" << (host::ZoomWithScrollWheel() ? "on" : "off") << "\n";
    WindowRef user = GetUserFocusWindow();
    ControlRef focused = nullptr;
    if (user)
        GetKeyboardFocus(user, &focused);
    out << "focus.user=" << Title(user) << "\nfocus.keyboard=";
    // The line reads window title, "|", control number, e.g. "Untitled|2", and stays empty when no
    // control has focus.
    if (focused)
        out << Title(user) << "|" << ControlNumber(user, focused);
    out << "\n";
    const auto& events = host::DocumentEvents();
    for (std::size_t i = 0; i < events.size(); ++i)
        out << "event." << i << "=" << events[i] << "\n";
    return out.str();
}

std::optional<std::string> RunDocumentCommand(const std::string& verb, const std::string& rest)
{
    if (verb == "document-title") {
        // The argument is checked first, so a bad argument is reported even when there is no
        // document.
        if (rest != "with-at" && rest != "without-at")
            return "error document-title needs with-at or without-at";
        if (!host::DocumentWindow())
            return "error no document";
        host::SetDocumentTitleWithAt(rest == "with-at");
        return "ok";
    }
    if (verb == "wheel-preference") {
        // Mode names must match exactly, case included.
        for (const auto& [name, mode] : kPreferenceModes)
            if (rest == name) {
                if (!host::SetZoomWithScrollWheel(mode))
                    return "error the preferences file could not be written";
                return "ok";
            }
        return "error wheel-preference needs on, off, key-missing, key-at-end or no-file";
    }
    return std::nullopt;
}

}

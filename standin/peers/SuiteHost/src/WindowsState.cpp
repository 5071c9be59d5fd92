/*
 * Writes the windows, options, clipboard and window-log state as key=value lines and runs the
 * dialog, options-bar and clipboard commands. WindowsState walks the window list in GetWindowList
 * order; Window writes one line per window and one per direct subview of its root control.
 * RunWindowsCommand returns nothing for a verb it does not know, so its caller can offer the verb
 * to the next runner.
 */
#include "WindowsState.h"

#include "standin/pasteboard.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"

#include <cstdio>
#include <sstream>

namespace suitehost {

namespace host = standin::suitehost;

namespace {

// Takes ownership: it releases the string it is given, and a null string yields empty text;
// callers pass the results of Copy functions.
std::string Text(CFStringRef string)
{
    std::string text = string ? standin::cf::ToUtf8(string) : std::string();
    if (string)
        CFRelease(string);
    return text;
}

// Always writes all four bytes, most significant first.
std::string Code(UInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text;
}

// Writes two lowercase hex digits per byte, so {0x0a, 0xff} gives "0aff"; digits holds two digits
// plus the NUL.
std::string Hex(const std::vector<UInt8>& bytes)
{
    std::string text;
    char digits[3];
    for (UInt8 byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// Rejects odd-length text. Empty text succeeds with no bytes. Pairs are appended to bytes, so
// after a failure bytes may already hold the earlier pairs.
bool FromHex(const std::string& text, std::vector<UInt8>& bytes)
{
    if (text.size() % 2)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &value) != 1)
            return false;
        bytes.push_back(UInt8(value));
    }
    return true;
}

void Window(std::ostringstream& out, int index, WindowRef window)
{
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    Rect bounds {};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    char attributesText[16];
    // Writes the attributes as "0x" and eight uppercase hex digits; 16 characters is room for
    // these and the NUL.
    std::snprintf(attributesText, sizeof attributesText, "0x%08X", unsigned(attributes));
    const std::string prefix = "window." + std::to_string(index);
    // The fields are title, class, attributes, visibility, content bounds (left top right bottom),
    // and "user-focus" or empty.
    out << prefix << "=" << Text(title) << "|" << windowClass << "|" << attributesText << "|"
        << (IsWindowVisible(window) ? "visible" : "hidden") << "|" << bounds.left << " " << bounds.top << " "
        << bounds.right << " " << bounds.bottom << "|" << (GetUserFocusWindow() == window ? "user-focus" : "") << "\n";
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    int number = 0;
    // Only the direct subviews of the root control are listed, not controls nested inside them.
    for (ControlRef control = HIViewGetFirstSubview(root); control; control = HIViewGetNextView(control)) {
        ControlKind kind {};
        GetControlKind(control, &kind);
        CFStringRef controlTitle = nullptr;
        CopyControlTitleAsCFString(control, &controlTitle);
        Rect frame {};
        GetControlBounds(control, &frame);
        // The fields are kind code, value, minimum..maximum, title and bounds, with "|focus" added
        // for the keyboard-focus control.
        out << prefix << ".control." << number++ << "=" << Code(kind.kind) << "|" << GetControl32BitValue(control) << "|"
            << GetControl32BitMinimum(control) << ".." << GetControl32BitMaximum(control) << "|" << Text(controlTitle) << "|"
            << frame.left << " " << frame.top << " " << frame.right << " " << frame.bottom
            << (control == focus ? "|focus" : "") << "\n";
    }
}

}

std::string WindowsState()
{
    std::ostringstream out;
    int index = 0;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        Window(out, index++, window);
    for (const auto& [key, value] : host::Options())
        out << "option." << key << "=" << value << "\n";
    const auto items = standin::pasteboard::ClipboardItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = 0; j < items[i].flavors.size(); ++j)
            out << "clipboard." << i << "." << j << "=" << items[i].flavors[j].type << "|" << items[i].flavors[j].flags
                << "|" << Hex(items[i].flavors[j].data) << "\n";
    for (std::size_t i = 0; i < host::WindowLog().size(); ++i)
        out << "windowlog." << i << "=" << host::WindowLog()[i] << "\n";
    return out.str();
}

std::optional<std::string> RunWindowsCommand(const std::string& verb, const std::string& rest)
{
    if (verb == "open-dialog")
        host::OpenDialog();
    else if (verb == "close-dialog")
        host::CloseDialog();
    else if (verb == "hide-options-bar" || verb == "show-options-bar")
        host::SetOptionsBarShown(verb == "show-options-bar");
    else if (verb == "clipboard-text")
        standin::pasteboard::FillClipboardWithText(rest);
    else if (verb == "clipboard-image") {
        std::vector<UInt8> bytes;
        if (!FromHex(rest, bytes))
            return "error clipboard-image needs hex bytes";
        // The bytes go in as a single "public.png" flavor with flags 0; their content is not
        // checked.
        standin::pasteboard::FillClipboard({{"public.png", bytes, 0}});
    } else
        return std::nullopt;
    // "ok" is returned only for the verbs handled above.
    return "ok";
}

}

/*
 * Builds the full text state dump in a fixed order of sections, all appended to one string. First,
 * for each document: its name, path, windows, observers and layout. Then come the active
 * selection, the toolbox and the favourites, followed by every toolkit window with its control
 * tree and the alert sheets shown. The dump ends with the application add-ins and observers, the
 * declared items, the host UI, the commands, the effects and the view events.
 */
#include "StateDump.h"

#include "FavouritesDump.h"

#include "HostUIDump.h"
#include "LayoutDump.h"
#include "PlugInLoader.h"

#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/layout_view.h"
#include "standin/pagelayout/model.h"
#include "standin/toolkit.h"

#include <cstdio>

namespace page_layout_host {

namespace {

using standin::pagelayout::Model;

// Takes ownership of `string` and releases it after copying; null gives an empty string. The
// buffer starts empty, so a call that writes nothing still leaves a terminated string.
std::string Text(CFStringRef string)
{
    if (!string)
        return "";
    char buffer[1024] = "";
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(string);
    return buffer;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// For example, 255 prints "0xFF".
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// " <protocol>/<interface>" for each observer attached to the subject.
std::string Observers(int32_t doc)
{
    std::string out;
    // Document 0 here serves the "application observers" line.
    for (const auto& [protocol, iid] : Model::Observers(doc))
        out.append(" ").append(Hex(protocol)).append("/").append(Hex(iid));
    return out;
}

const char* ConcreteName(standin::pagelayout::ConcreteSelection kind)
{
    switch (kind) {
    case standin::pagelayout::ConcreteSelection::Layout: return "layout";
    case standin::pagelayout::ConcreteSelection::Text: return "text";
    case standin::pagelayout::ConcreteSelection::Defaults: return "defaults";
    }
    return "?";
}

// Walks the subview tree depth first, indenting each level by two more blanks; the root view
// itself is not printed.
void DumpControls(HIViewRef view, int depth, std::string& out)
{
    for (HIViewRef child = HIViewGetFirstSubview(view); child; child = HIViewGetNextView(child)) {
        ControlKind kind {};
        GetControlKind(child, &kind);
        // Four characters of the code plus the terminator.
        char code[5];
        standin::FourCCToText(kind.kind, code);
        CFStringRef title = nullptr;
        CopyControlTitleAsCFString(child, &title);
        out += std::string(std::size_t(2 * depth), ' ') + "control '" + code + "' \"" + Text(title) + "\" value "
            + std::to_string(GetControl32BitValue(child)) + " range " + std::to_string(GetControl32BitMinimum(child))
            + ".." + std::to_string(GetControl32BitMaximum(child)) + "\n";
        MenuRef menu = nullptr;
        // Only controls that answer a bevel-button menu list their menu items, numbered from 1 and
        // indented one level deeper than the control.
        if (GetControlData(child, 0, kControlBevelButtonMenuRefTag, sizeof menu, &menu, nullptr) == noErr && menu) {
            for (UInt16 item = 1; item <= CountMenuItems(menu); ++item) {
                CFStringRef text = nullptr;
                CopyMenuItemTextAsCFString(menu, item, &text);
                out.append(std::size_t(2 * depth + 2), ' ').append("item \"").append(Text(text)).append("\"\n");
            }
        }
        DumpControls(child, depth + 1, out);
    }
}

}

std::string DumpState()
{
    std::string out;
    for (const auto& doc : Model::Documents()) {
        out += "document " + std::to_string(doc.id) + " \"" + doc.name + "\" path "
            + (doc.path ? "\"" + *doc.path + "\"" : std::string("none")) + "\n";
        for (const auto& window : doc.windows) {
            out += "  window " + std::to_string(window.number) + " \"" + window.title + "\" zoom "
                + std::to_string(window.zoom) + " scroll " + Number(window.scroll.x) + "," + Number(window.scroll.y)
                + " content " + Number(window.contentBounds.left) + "," + Number(window.contentBounds.top) + ","
                + Number(window.contentBounds.right) + "," + Number(window.contentBounds.bottom) + "\n";
        }
        out += "  observers" + Observers(doc.id) + "\n";
        out += DumpLayout(doc.id);
    }
    out += std::string("active selection ") + ConcreteName(standin::pagelayout::Layout::ActiveConcreteSelection()) + "\n";
    // The tools are fetched once, so the count and the tool lines come from the same list.
    const auto tools = Model::Tools();
    out += "toolbox " + std::to_string(tools.size()) + " active " + std::to_string(Model::ActiveTool()) + "\n";
    for (std::size_t i = 0; i < tools.size(); ++i)
        out += "  tool " + std::to_string(i) + " \"" + tools[i].name + "\" " + Hex(tools[i].actionID) + "\n";
    out += DumpFavourites();
    out += "windows\n";
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(window, &title);
        out += "  \"" + Text(title) + "\" visible " + std::to_string(int(IsWindowVisible(window))) + "\n";
        // Depth 2 indents controls by four blanks, under the window line's two.
        DumpControls(HIViewGetRoot(window), 2, out);
    }
    for (const auto& sheet : standin::toolkit::SheetsShown()) {
        // Sheet texts are UTF-16 code units passed to CFString by length; Text then releases each
        // string.
        CFStringRef error = CFStringCreateWithCharacters(nullptr,
            reinterpret_cast<const UniChar*>(sheet.error.data()), CFIndex(sheet.error.size()));
        CFStringRef explanation = CFStringCreateWithCharacters(nullptr,
            reinterpret_cast<const UniChar*>(sheet.explanation.data()), CFIndex(sheet.explanation.size()));
        out.append("alert ").append(std::to_string(sheet.type)).append(" \"").append(Text(error)).append("\" \"")
            .append(Text(explanation)).append("\"\n");
    }
    out += "application";
    for (const auto& iid : ApplicationAddIns())
        out.append(" ").append(Hex(iid));
    out += "\n";
    out += "application observers" + Observers(0) + "\n";
    for (const auto& item : DeclaredItems()) {
        out.append("declared ").append(item.kind);
        for (const auto& [name, value] : item.attributes)
            out.append(" ").append(name).append("=\"").append(value).append("\"");
        out += "\n";
    }
    out += DumpHostUI();
    out += DumpCommands();
    out += "effects\n";
    // Lists only the effects since the model's mark.
    for (const auto& effect : Model::EffectsSinceMark())
        out += "  " + Hex(effect.iid) + " " + std::to_string(effect.operation) + " \"" + effect.arguments + "\"\n";
    for (const auto& event : standin::pagelayout::View::Events()) {
        char at[32];
        // View event times print with four decimals; 0.25 prints as "0.2500".
        std::snprintf(at, sizeof at, "%.4f", event.at);
        out.append("view ").append(event.kind).append(" ").append(at).append("\n");
    }
    return out;
}

}

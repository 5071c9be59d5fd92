/*
 * Builds the host-interface part of the state dump as text lines: one per performed action,
 * accessibility press, alert, dialog and script request. The sections always come in that order,
 * and each keeps the order its source returns.
 */
#include "HostUIDump.h"

#include "standin/ax.h"
#include "standin/pagelayout/host_ui.h"

#include <cstdio>

namespace page_layout_host {

namespace {

// Uppercase hex with a 0x prefix: 255 becomes "0xFF". The 16-byte buffer fits any 32-bit value.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Adds surrounding double quotes only; the text itself is left as it is.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}

std::string DumpHostUI()
{
    using standin::pagelayout::HostUI;
    std::string out;
    for (uint32_t action : HostUI::PerformedActions())
        out += "performed " + Hex(action) + "\n";
    for (const auto& press : standin::ax::Presses())
        out += "press " + Quoted(press.path) + (press.run ? " run\n" : " refused\n");
    for (const auto& alert : HostUI::Alerts()) {
        out += "host alert " + alert.kind + " " + Quoted(alert.text) + " buttons";
        for (const auto& button : alert.buttons)
            out.append(" ").append(Quoted(button));
        out += " default " + std::to_string(alert.defaultButton) + " answer " + std::to_string(alert.answer) + "\n";
    }
    for (const auto& dialog : HostUI::Dialogs()) {
        out += "dialog " + Hex(dialog.plugin) + " " + standin::pagelayout::FourCharText(dialog.kind) + " "
            + std::to_string(dialog.number) + " " + dialog.locale + " mode " + std::to_string(dialog.mode) + " "
            + dialog.outcome + (dialog.opened ? " opened" : "") + "\n";
    }
    for (const auto& script : HostUI::Scripts())
        out += "script " + script.request + " result " + std::to_string(script.result) + " response "
            + Quoted(script.response) + "\n";
    return out;
}

}

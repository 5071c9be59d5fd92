#include "HostServer.h"

#include "DocumentState.h"
#include "DrawingState.h"
#include "HostWire.h"
#include "WindowsState.h"
#include "standin/ax.h"
#include "standin/events.h"
#include "standin/help.h"
#include "standin/process/socket.h"
#include "standin/suitehost/host.h"
#include "standin/toolkit/menubar.h"
#include "standin/toolkit/menus.h"

#include <cstdio>
#include <sstream>

namespace suitehost {

namespace host = standin::suitehost;

namespace {

// Empty for 0 (nothing chosen yet), so no state line carries a NUL byte.
std::string Code(UInt32 code)
{
    std::string text;
    if (code == 0)
        return text;
    // Packs the code's bytes most significant first, so 0x41424344 gives "ABCD".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text;
}

// One fact a line: line breaks inside a value are written as "\n".
std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Splits on '|'. std::getline drops a trailing empty field, so "a|" gives one field, "a||b" gives
// three with an empty middle, and empty text gives none; the size checks in Run therefore reject a
// trailing empty field.
std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    std::string field;
    while (std::getline(in, field, '|'))
        fields.push_back(field);
    return fields;
}

// Copies the payload bytes into the string unchanged, with no UTF-8 check.
std::string Bytes(const standin::Frame& frame) { return std::string(frame.payload.begin(), frame.payload.end()); }

// The reply uses the same frame kind as the request it answers.
standin::Frame Reply(FourCharCode kind, const std::string& text) { return {kind, standin::Bytes(text.begin(), text.end())}; }

// Commands on the image editor's model (tools, actions, version, windows), which the drawing
// application does not have.
bool ImageEditorOnly(const std::string& verb)
{
    // Run checks these verbs before any dispatch, so on a drawing or consumer host they never
    // reach the host model or the windows runner, which handles some of them.
    for (const char* command : {"select-tool", "add-action", "set-version", "fail-version", "open-dialog", "close-dialog",
             "hide-options-bar", "show-options-bar", "document-title", "wheel-preference"})
        if (verb == command)
            return true;
    return false;
}

}

HostServer::HostServer(const Profile& profile, Plugins& plugins, bool front, std::function<void()> quit)
    : m_profile(profile), m_plugins(plugins), m_front(front), m_quit(std::move(quit))
{
    // The state frame's payload is ignored.
    standin::RegisterMessageKind(kStateFrame, [this](standin::Connection& connection, standin::Frame) {
        connection.Send(Reply(kStateFrame, State()));
    });
    standin::RegisterMessageKind(kCommandFrame, [this](standin::Connection& connection, standin::Frame frame) {
        std::string answer;
        // Any std::exception from Run becomes an "error" answer, so the client always gets a
        // reply. This includes a std::stod or std::stoul failure on a bad number and the
        // runtime_error from a menu path that is not found.
        try {
            answer = Run(Bytes(frame));
        } catch (const std::exception& error) {
            answer = std::string("error ") + error.what();
        }
        connection.Send(Reply(kCommandFrame, answer));
    });
}

// Both kinds are unregistered because their handlers capture this and must not run after
// destruction.
HostServer::~HostServer()
{
    standin::UnregisterMessageKind(kStateFrame);
    standin::UnregisterMessageKind(kCommandFrame);
}

std::string HostServer::State() const
{
    std::ostringstream out;
    // front reports the constructor's flag, not the live front process.
    out << "profile=" << m_profile.name << "\nsignature=" << m_profile.signature << "\nversion=" << m_profile.version
        << "\nfront=" << (m_front ? 1 : 0) << "\n";
    // plugin.N follows the load order, which is the sorted path order from LoadFrom, and includes
    // bundles that failed to load.
    for (std::size_t i = 0; i < m_plugins.loaded().size(); ++i) {
        const LoadedPlugin& plugin = m_plugins.loaded()[i];
        out << "plugin." << i << "=" << plugin.bundlePath << (plugin.error.empty() ? " loaded" : " error " + plugin.error)
            << "\n";
    }
    for (std::size_t i = 0; i < m_plugins.calls().size(); ++i) {
        const EntryCall& call = m_plugins.calls()[i];
        // entry.N lines follow call order, with plugin, caller, selector and result separated by
        // '|'.
        out << "entry." << i << "=" << call.plugin << "|" << call.caller << "|" << call.selector << "|" << call.result
            << "\n";
    }
    for (const auto& [suite, count] : host::SuiteCounts())
        out << "suite." << suite << "=" << count.acquired << " " << count.released << "\n";
    // Only the image editor model has a current tool and brush.
    if (m_profile.model == host::HostModel::imageEditor) {
        out << "tool=" << Code(host::CurrentToolClass()) << "\n";
        for (const auto& [key, property] : host::Brush())
            out << "brush." << key << "=" << Code(property.unit) << " " << property.value << "\n";
    }
    for (std::size_t i = 0; i < host::ActionLog().size(); ++i) {
        const host::LoggedEvent& event = host::ActionLog()[i];
        out << "action." << i << "=" << Code(event.event) << "|" << event.result << "|" << event.descriptor << "\n";
    }
    for (std::size_t i = 0; i < host::Alerts().size(); ++i)
        out << "alert." << i << "=" << OneLine(host::Alerts()[i]) << "\n";
    for (std::size_t i = 0; i < host::NotifierLog().size(); ++i)
        out << "notifier." << i << "=" << host::NotifierLog()[i] << "\n";
    for (std::size_t i = 0; i < standin::help::RegisteredHelpBooks().size(); ++i)
        out << "helpbook." << i << "=" << standin::help::RegisteredHelpBooks()[i] << "\n";
    out << "menubar.visible=" << (IsMenuBarVisible() ? 1 : 0) << "\nmenubar.history=";
    // Writes a comma-separated list in the history's order; the value is empty when no change is
    // recorded.
    for (std::size_t i = 0; i < standin::toolkit::MenuBarHistory().size(); ++i)
        out << (i ? "," : "") << (standin::toolkit::MenuBarHistory()[i] == standin::toolkit::MenuBarChange::shown ? "shown" : "hidden");
    out << "\nscreenupdates.disabled=" << standin::toolkit::ScreenUpdatesDisabledDepth() << "\n";
    for (const auto& [path, enabled] : host::MenuItems())
        out << "item." << path << "=" << (enabled ? "enabled" : "disabled") << "\n";
    for (std::size_t i = 0; i < standin::ax::Presses().size(); ++i) {
        const auto& press = standin::ax::Presses()[i];
        out << "press." << i << "=" << press.path << "|" << (press.run ? "run" : "refused") << "\n";
    }
    // The windows state is written for every model. The document state is written only for the
    // image editor and the drawing state only for the drawing model.
    out << WindowsState();
    if (m_profile.model == host::HostModel::imageEditor)
        out << DocumentState();
    if (m_profile.model == host::HostModel::drawing)
        out << DrawingState();
    return out.str();
}

std::string HostServer::Run(const std::string& line)
{
    // Splits at the first space: "call a|b c" gives verb "call" and rest "a|b c". A line with no
    // space has an empty rest, and a leading space gives an empty verb, which ends in "error
    // unknown command ".
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    // Turns a menu path into a menu and item index, throwing for an unknown path; the frame
    // handler turns that into an error answer.
    auto item = [&](const std::string& path) {
        MenuItemIndex index = 0;
        MenuRef menu = host::MenuItemAt(path, &index);
        if (!menu)
            throw std::runtime_error("no item " + path);
        return std::make_pair(menu, index);
    };
    // This check comes first so that an image-editor verb is refused on the other models even when
    // a later runner would accept it.
    if (m_profile.model != host::HostModel::imageEditor && ImageEditorOnly(verb))
        return "error the " + m_profile.name + " host has no " + verb;
    if (verb == "about")
        m_plugins.CallAll(kSPInterfaceCaller, kSPAboutSelector);
    else if (verb == "doit") {
        // The drawing profile leaves hostCaller empty.
        if (m_profile.hostCaller.empty())
            return "error the " + m_profile.name + " host has no Do It caller";
        m_plugins.CallAll(m_profile.hostCaller, "Do It");
    }
    else if (verb == "call") {
        const auto fields = Fields(rest);
        // "call a|b" gives caller "a" and selector "b".
        if (fields.size() != 2)
            return "error call needs caller|selector";
        m_plugins.CallAll(fields[0], fields[1]);
    } else if (verb == "select-tool") {
        if (!host::UserSelectsTool(rest))
            return "error unknown tool " + rest;
    } else if (verb == "suite-missing" || verb == "suite-offered")
        host::SetSuiteMissing(rest, verb == "suite-missing");
    else if (verb == "add-action") {
        const auto fields = Fields(rest);
        if (fields.size() != 4)
            return "error add-action needs set|name|seconds|fails";
        // The action counts as failing only when the fourth field is exactly "1".
        host::AddAction(fields[0], fields[1], std::stod(fields[2]), fields[3] == "1");
    } else if (verb == "set-version") {
        int major = 0, minor = 0;
        // Trailing text after the two numbers is ignored, so "9 0 x" still sets 9.0.
        if (std::sscanf(rest.c_str(), "%d %d", &major, &minor) != 2)
            return "error set-version needs major minor";
        host::SetVersion(major, minor);
    } else if (verb == "fail-version")
        host::FailVersion();
    else if (verb == "clear-presses")
        standin::ax::ClearPresses();
    else if (verb == "hide-menubar")
        HideMenuBar();
    else if (verb == "show-menubar")
        ShowMenuBar();
    else if (verb == "disable-item") {
        auto [menu, index] = item(rest);
        DisableMenuItem(menu, index);
    } else if (verb == "enable-item") {
        auto [menu, index] = item(rest);
        EnableMenuItem(menu, index);
    } else if (verb == "rename-item") {
        const auto fields = Fields(rest);
        if (fields.size() != 2)
            return "error rename-item needs path|title";
        auto [menu, index] = item(fields[0]);
        // The title is created from UTF-8 and released once it has been set.
        CFStringRef title = CFStringCreateWithCString(nullptr, fields[1].c_str(), kCFStringEncodingUTF8);
        SetMenuItemTextWithCFString(menu, index, title);
        CFRelease(title);
    } else if (verb == "post-event") {
        // An event of any class into the main queue, as input or another part of the host would post it.
        if (rest.size() < 6 || rest[4] != ' ')
            return "error post-event needs class kind";
        // Packs the first four characters into the class, most significant first. The kind is
        // parsed from position 5 on, so "abcd 3" posts kind 3.
        const UInt32 eventClass = UInt32(UInt8(rest[0])) << 24 | UInt32(UInt8(rest[1])) << 16
            | UInt32(UInt8(rest[2])) << 8 | UInt8(rest[3]);
        EventRef event = nullptr;
        // std::stoul throws on a non-numeric kind, which becomes an error answer.
        if (CreateEvent(nullptr, eventClass, UInt32(std::stoul(rest.substr(5))), 0, 0, &event) != noErr)
            return "error cannot create the event";
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
        // The local reference is released after posting.
        ReleaseEvent(event);
    } else if (verb == "advance") {
        standin::Clock::Advance(std::stod(rest));
    } else if (verb == "quit")
        m_quit();
    else if (auto answer = RunWindowsCommand(verb, rest))
        return *answer;
    else if (auto answer = RunDocumentCommand(verb, rest))
        return *answer;
    else if (auto drawn = m_profile.model == host::HostModel::drawing ? RunDrawingCommand(verb, rest) : std::nullopt)
        return *drawn;
    else
        return "error unknown command " + verb;
    // Only verbs handled directly above reach this line; a delegated runner's answer is returned
    // as it stands.
    return "ok";
}

}

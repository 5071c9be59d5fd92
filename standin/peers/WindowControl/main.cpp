// WindowControl NAME COMMAND ...: drives the windows of the registered process of that name over
// its process socket, as a person at the screen would:
//   hotkey KEYCODE [MODIFIERS]   presses a system hot key
//   move H V                     moves the mouse to the global point
//   elsewhere H V                presses the mouse in another application at the global point
//   list SIGNATURE ID rows       prints the rows of that list, one a line: its cells, tab-separated
//   list SIGNATURE ID cell ROW COLUMN [STEP...]
//                                presses that cell (rows and columns from 0) as a person would,
//                                holding the press through the steps as for press (a drag of the row)
//   button SIGNATURE ID          clicks the centre of the first visible, enabled control of that ID
//                                in the visible windows, front first (sheets before their parents)
//   command CODE                 picks the menu bar item of that command (four characters): its
//                                command goes to the key window
//   popup ITEM                   the next pop-up menu the program opens answers that item
//   sheet ok|cancel|other|CODE   presses that button of the sheet shown last
//   snapshot FOLDER              writes a PNG of each visible window, printing their paths
//   type TEXT                    types the text into the key view of the key window (a Cocoa form)
//   alert BUTTON                 answers the next alert with 1 (default), 0 (alternate) or -1 (other)
//   nav ACTION [replace] [name=N] [shown=FOLDER] [PATH...]
//                                answers the oldest file dialog: ACTION cancel, open, saveas, choose,
//                                save or dontsave; the paths are the selection (for saveas the folder)
//   press H V [STEP...]          presses the mouse at the global point and holds it through the
//                                steps, each KIND:H,V[,WAIT_MS][+snap] with KIND drag or up
//                                (+snap: a PNG of each visible window when the step comes)
//   click H V [STEP...]          as press, with the point and the steps' points in the front
//                                window's coordinates (a sheet before its parent): where a nib
//                                places a control, a list's row or a tab
//   double H V                   clicks twice at that point of the front window, as a person
//                                double-clicks (mouse input: a press of one click, then of two)
//   windows                      prints the visible windows, front first (sheets before their
//                                parents): LEFT TOP WIDTH HEIGHT of the content, a tab, the title
//   keys TEXT                    types the text, a key press a character, into the focused field
//                                of the key window (a Carbon window); ASCII, Return ends a list's
//                                cell edit, Tab goes on as the field takes it
//   key KEYCODE [MODS]           presses one key with the modifiers held, MODS a number or names
//                                joined by "+" (cmd, shift, option, control)
//   drag H V [file:PATH|url:TEXT...] [end:trash|end:folder=PATH] STEP...
//                                a drag from another program pressed at the global point, carrying
//                                one item per file ('hfs ') or URL ('url '), through the steps as
//                                for press; it ends where the steps end, or on the Trash or in the
//                                folder placed at the last step's point. Exit status 0 when a view,
//                                the Trash or the folder took it.
// Every press and click (press, click, button, list cell, double) arrives as a person's does, as
// mouse input: the mouse-down reaches the program's and the window's handlers before any control.
// Exit status 0 when the process took the input (a hot key that matched, a point that was read).

#include <standin/core.h>
#include <standin/input_routing.h>
#include <standin/keyboard_layout.h>
#include <standin/nav.h>
#include <standin/process/registry.h>
#include <standin/process/socket.h>
#include <standin/toolkit/drag_frame.h>
#include <standin/toolkit/held_press.h>
#include <standin/toolkit/input_frame.h>
#include <standin/toolkit/list_frames.h>
#include <standin/toolkit/pointer_input.h>
#include <standin/toolkit/remote.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The Cocoa stand-in's form frames (standin/cocoa/application.h).
constexpr FourCharCode kTypeTextFrame = 'Wtyp';
constexpr FourCharCode kAlertAnswerFrame = 'Walr';

int Usage()
{
    std::fprintf(stderr, "usage: WindowControl NAME hotkey KEYCODE [MODIFIERS] | move H V | elsewhere H V | snapshot FOLDER"
                         " | press H V [drag|up:H,V[,WAIT_MS][+snap]...] | click H V [drag|up:H,V...] | windows"
                         " | keys TEXT | key KEYCODE [MODS] | type TEXT | alert 1|0|-1"
                         " | drag H V [file:PATH|url:TEXT...] [end:trash|end:folder=PATH] drag|up:H,V[,WAIT_MS]..."
                         " | nav ACTION [replace] [name=N] [shown=FOLDER] [PATH...] | popup ITEM"
                         " | list SIG ID rows | list SIG ID columns | list SIG ID cell ROW COLUMN [drag|up:H,V[,WAIT_MS]...]"
                         " | sheet ok|cancel|other|CODE | button SIGNATURE ID | command CODE\n");
    return 2;
}

// The 'Wnav' payload of a nav command's words; nullopt when they are not one.
std::optional<standin::Bytes> NavReply(int argc, char** argv)
{
    static const std::pair<const char*, NavUserAction> kActions[] = { { "cancel", kNavUserActionCancel },
        { "open", kNavUserActionOpen }, { "saveas", kNavUserActionSaveAs }, { "choose", kNavUserActionChoose },
        { "save", kNavUserActionSaveChanges }, { "dontsave", kNavUserActionDontSaveChanges } };
    standin::nav::Reply reply;
    bool known = false;
    for (const auto& [word, action] : kActions)
        if (std::string(argv[3]) == word) {
            reply.action = action;
            known = true;
        }
    if (!known)
        return std::nullopt;
    for (int i = 4; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "replace")
            reply.replacing = true;
        else if (word.rfind("name=", 0) == 0)
            reply.saveName = word.substr(5);
        else if (word.rfind("shown=", 0) == 0)
            reply.shownFolder = word.substr(6);
        else
            reply.selection.push_back(word);
    }
    return standin::nav::EncodeReply(reply);
}

UInt32 FourChars(const std::string& text)
{
    return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 | UInt8(text[3]);
}

standin::Bytes Point16(const char* h, const char* v)
{
    standin::Bytes payload;
    standin::PutU16(payload, UInt16(SInt16(std::atoi(h))));
    standin::PutU16(payload, UInt16(SInt16(std::atoi(v))));
    return payload;
}

// One step of a held press, in the 'Wmsh' layout; nullopt when the text is not one.
std::optional<standin::Bytes> HeldStep(const std::string& text, int offsetH = 0, int offsetV = 0)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string kind = text.substr(0, colon);
    UInt16 result = 0;
    if (kind == "drag")
        result = kMouseTrackingMouseDragged;
    else if (kind == "up")
        result = kMouseTrackingMouseUp;
    else
        return std::nullopt;
    std::string rest = text.substr(colon + 1);
    const bool snapshot = rest.size() > 5 && rest.compare(rest.size() - 5, 5, "+snap") == 0;
    if (snapshot)
        rest.resize(rest.size() - 5);
    int h = 0, v = 0, wait = 0;
    char extra = 0;
    const int fields = std::sscanf(rest.c_str(), "%d,%d,%d%c", &h, &v, &wait, &extra);
    if (fields != 2 && fields != 3)
        return std::nullopt;
    h += offsetH;
    v += offsetV;
    standin::Bytes step;
    standin::PutU16(step, result);
    standin::PutU16(step, UInt16(SInt16(v)));
    standin::PutU16(step, UInt16(SInt16(h)));
    standin::PutU32(step, 0);
    standin::PutU32(step, UInt32(wait < 0 ? 0 : wait));
    standin::PutU32(step, snapshot ? 1 : 0);
    return step;
}

// The 'Wmsh' frame of held-press steps; nullopt when one of the texts is not a step.
std::optional<standin::Frame> HeldSteps(int count, char** texts, int offsetH = 0, int offsetV = 0)
{
    standin::Frame frame { standin::toolkit::kHeldPressFrame, {} };
    standin::PutU32(frame.payload, UInt32(count));
    for (int i = 0; i < count; ++i) {
        const auto step = HeldStep(texts[i], offsetH, offsetV);
        if (!step)
            return std::nullopt;
        frame.payload.insert(frame.payload.end(), step->begin(), step->end());
    }
    return frame;
}

void PutText(standin::Bytes& payload, const std::string& text)
{
    standin::PutU32(payload, UInt32(text.size()));
    payload.insert(payload.end(), text.begin(), text.end());
}

// The 'Wdrg' frame of a drag command's arguments (after H V); nullopt when they are not one.
std::optional<standin::Bytes> DragFrame(const char* h, const char* v, int argc, char** argv)
{
    std::vector<std::pair<UInt32, std::string>> items;
    UInt32 end = standin::toolkit::kDragEndsWhereStepsEnd;
    std::string folder;
    std::vector<standin::Bytes> steps;
    standin::Bytes press;
    standin::PutU16(press, kMouseTrackingMouseDown);
    standin::PutU16(press, UInt16(SInt16(std::atoi(v))));
    standin::PutU16(press, UInt16(SInt16(std::atoi(h))));
    standin::PutU32(press, 0);
    standin::PutU32(press, 0);
    standin::PutU32(press, 0);
    steps.push_back(press);
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("file:", 0) == 0)
            items.push_back({ 'hfs ', arg.substr(5) });
        else if (arg.rfind("url:", 0) == 0)
            items.push_back({ 'url ', arg.substr(4) });
        else if (arg == "end:trash")
            end = standin::toolkit::kDragEndsOnTrash;
        else if (arg.rfind("end:folder=", 0) == 0) {
            end = standin::toolkit::kDragEndsInFolder;
            folder = arg.substr(11);
        } else if (auto step = HeldStep(arg))
            steps.push_back(*step);
        else
            return std::nullopt;
    }
    if (steps.size() < 2)
        return std::nullopt;
    standin::Bytes payload;
    standin::PutU32(payload, UInt32(items.size()));
    for (const auto& [type, text] : items) {
        standin::PutU32(payload, type);
        PutText(payload, text);
    }
    standin::PutU32(payload, end);
    PutText(payload, folder);
    standin::PutU32(payload, UInt32(steps.size()));
    for (const auto& step : steps)
        payload.insert(payload.end(), step.begin(), step.end());
    return payload;
}

std::unique_ptr<standin::ProcessChannel> OpenChannel(const std::string& name)
{
    pid_t pid = 0;
    try {
        if (auto process = standin::FindProcessNamed(name))
            pid = process->pid;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "WindowControl: %s\n", error.what());
        return nullptr;
    }
    auto channel = pid ? standin::ProcessChannel::Open(pid) : nullptr;
    if (!channel)
        std::fprintf(stderr, "WindowControl: no process named \"%s\" to talk to\n", name.c_str());
    return channel;
}

// Sends the frame and waits for the answer of its kind; nullopt when none came.
std::optional<standin::Frame> Exchange(standin::ProcessChannel& channel, const standin::Frame& frame, double seconds = 10.0)
{
    if (!channel.Send(frame))
        return std::nullopt;
    auto reply = channel.Receive(standin::Clock::Now() + seconds);
    if (!reply || reply->kind != frame.kind || reply->payload.size() < 4)
        return std::nullopt;
    return reply;
}

struct WindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    std::string title;
};

// The visible windows of the process, front first, sheets before their parents.
std::optional<std::vector<WindowPlace>> Windows(standin::ProcessChannel& channel)
{
    const auto reply = Exchange(channel, { standin::toolkit::kWindowListFrame, {} });
    if (!reply)
        return std::nullopt;
    const standin::Bytes& in = reply->payload;
    std::vector<WindowPlace> windows;
    std::size_t at = 4;
    for (UInt32 i = 0, count = standin::GetU32(in.data()); i < count && at + 12 <= in.size(); ++i) {
        WindowPlace place;
        place.left = SInt16(standin::GetU16(in.data() + at));
        place.top = SInt16(standin::GetU16(in.data() + at + 2));
        place.width = SInt16(standin::GetU16(in.data() + at + 4));
        place.height = SInt16(standin::GetU16(in.data() + at + 6));
        const UInt32 length = standin::GetU32(in.data() + at + 8);
        at += 12;
        if (at + length > in.size())
            return std::nullopt;
        place.title.assign(in.begin() + long(at), in.begin() + long(at + length));
        at += length;
        windows.push_back(std::move(place));
    }
    return windows;
}

// MODS as a number, or names joined by "+"; nullopt when a name is unknown.
std::optional<UInt32> Modifiers(const std::string& text)
{
    if (!text.empty() && std::isdigit(UInt8(text[0])))
        return UInt32(std::strtoul(text.c_str(), nullptr, 0));
    static const std::pair<const char*, UInt32> kNames[] = { { "cmd", cmdKey }, { "shift", shiftKey },
        { "option", optionKey }, { "control", controlKey } };
    UInt32 modifiers = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('+', start), text.size());
        const std::string name = text.substr(start, end - start);
        bool known = false;
        for (const auto& [word, bit] : kNames)
            if (name == word) {
                modifiers |= bit;
                known = true;
            }
        if (!known)
            return std::nullopt;
        start = end + 1;
    }
    return modifiers;
}

// The key of the built-in layout that types the character (its lower case, with Shift for an
// upper-case letter); a character no key types is sent with key code 0xFFFF and its character.
std::pair<UInt32, UInt32> KeyFor(char character)
{
    const Handle resource = GetResource(kUCKeyboardLayoutResource, short(GetScriptVariable(0, smScriptKeys)));
    const auto* layout = resource ? reinterpret_cast<const UCKeyboardLayout*>(*resource) : nullptr;
    const bool upper = character >= 'A' && character <= 'Z';
    const UniChar wanted = UniChar(upper ? character - 'A' + 'a' : character);
    for (UInt16 code = 0; layout && code < 128; ++code) {
        UInt32 dead = 0;
        UniCharCount length = 0;
        UniChar unit = 0;
        if (UCKeyTranslate(layout, code, kUCKeyActionDown, 0, standin::events::kDefaultKeyboardType, 0, &dead, 1,
                &length, &unit) == noErr
            && length == 1 && unit == wanted)
            return { code, upper ? UInt32(shiftKey) : 0 };
    }
    return { 0xFFFF, 0 };
}

// One key pressed and let go, as the keyboard would report it.
bool PressKey(standin::ProcessChannel& channel, UInt32 keyCode, char character, UInt32 modifiers)
{
    for (EventKind kind : { EventKind(kEventRawKeyDown), EventKind(kEventRawKeyUp) }) {
        const auto reply = Exchange(channel, standin::toolkit::EncodeInput(standin::events::KeyInput { kind, keyCode, character, modifiers }));
        if (!reply || standin::GetU32(reply->payload.data()) != UInt32(noErr))
            return false;
    }
    return true;
}

// The verbs that take more than one exchange: windows, click, double, keys, key. -1 when the command is
// another.
int RunWindowVerb(int argc, char** argv)
{
    const std::string command = argv[2];
    const bool click = command == "click" && argc >= 5;
    const bool twice = command == "double" && argc == 5;
    const bool keys = command == "keys" && argc == 4;
    const bool key = command == "key" && (argc == 4 || argc == 5);
    if (!click && !twice && !keys && !key && !(command == "windows" && argc == 3))
        return -1;
    std::optional<UInt32> modifiers = 0;
    if (key && argc == 5 && !(modifiers = Modifiers(argv[4])))
        return Usage();
    if (keys)
        for (const char* c = argv[3]; *c; ++c)
            if (UInt8(*c) >= 0x80)
                return Usage();
    auto channel = OpenChannel(argv[1]);
    if (!channel)
        return 1;
    if (key)
        return PressKey(*channel, UInt32(std::strtoul(argv[3], nullptr, 0)), 0, *modifiers) ? 0 : 1;
    if (keys) {
        for (const char* c = argv[3]; *c; ++c) {
            const auto [code, shift] = KeyFor(*c);
            if (!PressKey(*channel, code, *c, shift))
                return 1;
        }
        return 0;
    }
    const auto windows = Windows(*channel);
    if (!windows) {
        std::fprintf(stderr, "WindowControl: no answer\n");
        return 1;
    }
    if (!click && !twice) {
        for (const WindowPlace& place : *windows)
            std::printf("%d %d %d %d\t%s\n", place.left, place.top, place.width, place.height, place.title.c_str());
        return 0;
    }
    if (windows->empty()) {
        std::fprintf(stderr, "WindowControl: no window is shown\n");
        return 1;
    }
    const WindowPlace& front = windows->front();
    if (twice) {
        const Point where { SInt16(front.top + std::atoi(argv[4])), SInt16(front.left + std::atoi(argv[3])) };
        for (UInt32 clicks : { 1u, 2u })
            for (EventKind kind : { EventKind(kEventMouseDown), EventKind(kEventMouseUp) }) {
                standin::events::MouseInput input { kind, where };
                input.clickCount = clicks;
                const auto reply = Exchange(*channel, standin::toolkit::EncodeInput(input));
                if (!reply || standin::GetU32(reply->payload.data()) != UInt32(noErr))
                    return 1;
            }
        return 0;
    }
    const auto steps = HeldSteps(argc - 5, argv + 5, front.left, front.top);
    if (!steps)
        return Usage();
    if (argc > 5) {
        const auto queued = Exchange(*channel, *steps);
        if (!queued || standin::GetU32(queued->payload.data()) != standin::GetU32(steps->payload.data())) {
            std::fprintf(stderr, "WindowControl: the steps were not taken\n");
            return 1;
        }
    }
    standin::Frame press { standin::toolkit::kClickFrame, {} };
    standin::PutU16(press.payload, UInt16(SInt16(front.left + std::atoi(argv[3]))));
    standin::PutU16(press.payload, UInt16(SInt16(front.top + std::atoi(argv[4]))));
    standin::PutU32(press.payload, 0);
    const auto reply = Exchange(*channel, press, 30.0);
    return reply && standin::GetU32(reply->payload.data()) == 1 ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    if (const int status = RunWindowVerb(argc, argv); status >= 0)
        return status;
    if (argc < 4)
        return Usage();
    const std::string name = argv[1];
    const std::string command = argv[2];
    standin::Frame request;
    std::optional<standin::Frame> steps;
    if (command == "press" && argc >= 5) {
        steps = HeldSteps(argc - 5, argv + 5);
        if (!steps)
            return Usage();
        request.kind = standin::toolkit::kClickFrame;
        request.payload = Point16(argv[3], argv[4]);
        standin::PutU32(request.payload, 0);
    } else if (command == "drag" && argc >= 6) {
        const auto payload = DragFrame(argv[3], argv[4], argc - 5, argv + 5);
        if (!payload)
            return Usage();
        request.kind = standin::toolkit::kDragFrame;
        request.payload = *payload;
    } else if (command == "hotkey" && argc <= 5) {
        request.kind = standin::toolkit::kHotKeyFrame;
        standin::PutU32(request.payload, UInt32(std::strtoul(argv[3], nullptr, 0)));
        standin::PutU32(request.payload, argc == 5 ? UInt32(std::strtoul(argv[4], nullptr, 0)) : 0);
    } else if ((command == "move" || command == "elsewhere") && argc == 5) {
        request.kind = command == "move" ? standin::toolkit::kMouseMoveFrame : standin::toolkit::kClickElsewhereFrame;
        request.payload = Point16(argv[3], argv[4]);
    } else if (command == "type" && argc == 4) {
        request.kind = kTypeTextFrame;
        request.payload.assign(argv[3], argv[3] + std::string(argv[3]).size());
    } else if (command == "alert" && argc == 4) {
        const std::string button = argv[3];
        if (button != "1" && button != "0" && button != "-1")
            return Usage();
        request.kind = kAlertAnswerFrame;
        standin::PutU32(request.payload, UInt32(SInt32(std::atoi(argv[3]))));
    } else if (command == "nav" && argc >= 4) {
        const auto payload = NavReply(argc, argv);
        if (!payload)
            return Usage();
        request.kind = standin::nav::kAnswerFrame;
        request.payload = *payload;
    } else if (command == "list" && argc >= 6 && std::string(argv[3]).size() == 4) {
        const std::string op = argv[5];
        if (!(op == "rows" && argc == 6) && !(op == "columns" && argc == 6) && !(op == "cell" && argc >= 8))
            return Usage();
        if (argc > 8 && !(steps = HeldSteps(argc - 8, argv + 8)))
            return Usage();
        request.kind = standin::toolkit::kListFrame;
        standin::PutU32(request.payload, op == "rows" ? 'rows' : op == "columns" ? 'cols' : 'cell');
        standin::PutU32(request.payload, FourChars(argv[3]));
        standin::PutU32(request.payload, UInt32(std::strtoul(argv[4], nullptr, 10)));
        if (op == "cell") {
            standin::PutU32(request.payload, UInt32(std::strtoul(argv[6], nullptr, 10)));
            standin::PutU32(request.payload, UInt32(std::strtoul(argv[7], nullptr, 10)));
            standin::PutU32(request.payload, 0);
        }
    } else if (command == "sheet" && argc == 4) {
        // ok, cancel, other, or the four characters of another command
        const std::string button = argv[3];
        UInt32 id = 0;
        if (button == "ok")
            id = 'ok  ';
        else if (button == "cancel")
            id = 'not!';
        else if (button == "other")
            id = 'othr';
        else if (button.size() == 4)
            id = FourChars(button);
        else
            return Usage();
        request.kind = standin::toolkit::kSheetButtonFrame;
        standin::PutU32(request.payload, id);
    } else if (command == "button" && argc == 5 && std::string(argv[3]).size() == 4) {
        request.kind = standin::toolkit::kControlPressFrame;
        standin::PutU32(request.payload, FourChars(argv[3]));
        standin::PutU32(request.payload, UInt32(SInt32(std::strtol(argv[4], nullptr, 10))));
    } else if (command == "command" && argc == 4 && std::string(argv[3]).size() == 4) {
        request.kind = standin::toolkit::kMenuCommandFrame;
        standin::PutU32(request.payload, FourChars(argv[3]));
    } else if (command == "popup" && argc == 4) {
        const long item = std::strtol(argv[3], nullptr, 10);
        if (item < 0 || item > 0xFFFF)
            return Usage();
        request.kind = standin::toolkit::kPopUpChoiceFrame;
        standin::PutU32(request.payload, UInt32(item));
    } else if (command == "snapshot" && argc == 4) {
        request.kind = standin::toolkit::kSnapshotFrame;
        request.payload.assign(argv[3], argv[3] + std::string(argv[3]).size());
    } else {
        return Usage();
    }
    auto channel = OpenChannel(name);
    if (!channel)
        return 1;
    if (steps) {
        if (!channel->Send(*steps)) {
            std::fprintf(stderr, "WindowControl: no process named \"%s\" to talk to\n", name.c_str());
            return 1;
        }
        const auto queued = channel->Receive(standin::Clock::Now() + 10.0);
        if (!queued || queued->kind != steps->kind || queued->payload.size() < 4
            || standin::GetU32(queued->payload.data()) != standin::GetU32(steps->payload.data())) {
            std::fprintf(stderr, "WindowControl: the steps were not taken\n");
            return 1;
        }
    }
    if (!channel->Send(request)) {
        std::fprintf(stderr, "WindowControl: no process named \"%s\" to talk to\n", name.c_str());
        return 1;
    }
    // A press returns when the program has resolved it, holds and all.
    const auto reply = channel->Receive(standin::Clock::Now() + 30.0);
    if (!reply || reply->kind != request.kind || reply->payload.size() < 4) {
        std::fprintf(stderr, "WindowControl: no answer\n");
        return 1;
    }
    const UInt32 count = standin::GetU32(reply->payload.data());
    if (request.kind == standin::toolkit::kDragFrame) {
        const auto tracked = SInt32(count);
        if (tracked != 0)
            std::fprintf(stderr, "WindowControl: the drag ended with %d\n", int(tracked));
        return tracked == 0 ? 0 : 1;
    }
    if (request.kind == standin::toolkit::kListFrame && standin::GetU32(request.payload.data()) == 'rows') {
        std::size_t at = 4;
        const auto fits = [&](std::size_t size) { return at + size <= reply->payload.size(); };
        for (UInt32 row = 0; row < count && fits(16); ++row) {
            at += 12;
            const UInt32 cells = standin::GetU32(reply->payload.data() + at);
            at += 4;
            std::string line;
            for (UInt32 cell = 0; cell < cells && fits(4); ++cell) {
                const UInt32 length = standin::GetU32(reply->payload.data() + at);
                at += 4;
                if (!fits(length))
                    return 1;
                line.append(cell ? "\t" : "")
                    .append(reply->payload.begin() + long(at), reply->payload.begin() + long(at + length));
                at += length;
            }
            std::printf("%s\n", line.c_str());
        }
        return 0;
    }
    // Each column as its header strip shows it: its left edge in the window, its width, its title.
    if (request.kind == standin::toolkit::kListFrame && standin::GetU32(request.payload.data()) == 'cols') {
        std::size_t at = 4;
        for (UInt32 column = 0; column < count && at + 8 <= reply->payload.size(); ++column) {
            const auto left = SInt16(standin::GetU16(reply->payload.data() + at));
            const UInt16 width = standin::GetU16(reply->payload.data() + at + 2);
            const UInt32 length = standin::GetU32(reply->payload.data() + at + 4);
            at += 8;
            if (at + length > reply->payload.size())
                return 1;
            std::printf("%d %u\t%s\n", int(left), unsigned(width),
                std::string(reply->payload.begin() + long(at), reply->payload.begin() + long(at + length)).c_str());
            at += length;
        }
        return 0;
    }
    if (request.kind == standin::toolkit::kSnapshotFrame) {
        std::size_t at = 4;
        for (UInt32 i = 0; i < count && at + 4 <= reply->payload.size(); ++i) {
            const UInt32 length = standin::GetU32(reply->payload.data() + at);
            at += 4;
            if (at + length > reply->payload.size())
                break;
            std::printf("%s\n", std::string(reply->payload.begin() + long(at), reply->payload.begin() + long(at + length)).c_str());
            at += length;
        }
        return 0;
    }
    return count == 1 ? 0 : 1;
}

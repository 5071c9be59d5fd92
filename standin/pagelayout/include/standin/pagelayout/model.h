#pragma once
// The host's model seen from tests and the host program's control frames: documents with their
// layout windows (real toolkit windows), the tool box, the session's workspace data and the
// effect log of every numbered operation the plug-in called.
//
// Window titles: a document's only window carries the document's name; with several windows each
// title is the name, ":" and the window's number. An opened window takes number 1 and the others
// move up by one; closing a window moves the later ones down by one. Every title ends with " @ "
// and the zoom in per cent. New untitled documents are "Untitled-n", n rising within a run.

#include "standin/pagelayout/ids.h"

#include <optional>
#include <string>
#include <vector>

struct OpaqueWindowPtr;
struct ImplementationEntry;

namespace standin::pagelayout {

class Boss;

struct Effect {
    uint32 iid;
    int32 operation;
    std::string arguments;
    bool operator==(const Effect&) const = default;
};

struct ToolSpec {
    std::string name;
    uint32 actionID;
};

struct WindowState {
    int32 number;
    std::string title;
    int32 zoom;
    PMPoint scroll;
    PMRect contentBounds;
    OpaqueWindowPtr* window;
};

struct DocumentState {
    int32 id;
    std::string name;
    std::optional<std::string> path;
    // Windows in number order.
    std::vector<WindowState> windows;
};

class Model {
public:
    // Back to the default model: no documents, the default tool box with no active tool, the
    // apply tool named "ApplyNone", workspace data present with the first state clear, empty log.
    // Untitled numbering keeps rising.
    static void Reset();

    // Documents, front first. Each new or opened document comes to the front with one window.
    static int32 NewDocument();
    static int32 OpenDocument(const std::string& path);
    static bool CloseDocument(int32 doc);
    static bool BringToFront(int32 doc);
    static bool SetSecondFile(int32 doc, const std::string& path);
    static std::vector<DocumentState> Documents();
    // Opens a window of `doc` at 100%; it takes number 1 and becomes the document's front window.
    static bool AddWindow(int32 doc);
    // Closes window `number` (1-based) of `doc`.
    static bool CloseWindow(int32 doc, int32 number);
    static bool SetZoom(int32 doc, int32 number, int32 percent);
    static bool SelectWindow(int32 doc, int32 number);

    // The tool box.
    static std::vector<ToolSpec> DefaultTools();
    static void SetTools(const std::vector<ToolSpec>& tools);
    static std::vector<ToolSpec> Tools();
    // -1 for none.
    static void SetActiveTool(int32 index);
    static int32 ActiveTool();
    static void SetApplyTool(std::optional<std::string> name);

    // The session's workspace and its stroke/fill proxy data.
    static void SetWorkspaceData(bool present, bool firstState);
    static bool WorkspaceFirstState();

    // The application boss, where plug-ins add implementations.
    static Boss* ApplicationBoss();
    // Creates `entry` under `iid` on every document boss, now and later, as the plug-in's
    // declarations ask.
    static void AddDocumentImplementation(PMIID iid, const ImplementationEntry& entry);
    // A responder service: the provider names the signals (documents created, opened, closing)
    // the responder answers; both are made afresh for every signal.
    static void AddResponderService(const ImplementationEntry& provider, const ImplementationEntry& responder);
    // The application announces its end to its subject's observers.
    static void Quit();
    // (protocol, interface ID) of each observer attached to a document's subject; 0 for the
    // application's.
    static std::vector<std::pair<uint32, uint32>> Observers(int32 doc);

    static void RecordEffect(uint32 iid, int32 operation, std::string arguments);
    static std::vector<Effect> Effects();
    static void Mark();
    static std::vector<Effect> EffectsSinceMark();
};

}

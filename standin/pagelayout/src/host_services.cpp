// The application, the utility interfaces, the tool box, the session and the effect log.
#include "layout_utilities.h"
#include "host_ui_state.h"
#include "model_state.h"

#include "standin/pagelayout/notifications.h"

#include "standin/pagelayout/documents.h"
#include "standin/pagelayout/tools.h"

#include <algorithm>
#include <cstdio>

namespace standin::pagelayout {

namespace {

// Class IDs of the bosses this file creates: application, utilities, session, workspace and each
// listed tool.
constexpr ClassID kApplicationBoss { 0x7F103 };
constexpr ClassID kUtilitiesBoss { 0x7F104 };
constexpr ClassID kSessionBoss { 0x7F105 };
constexpr ClassID kWorkspaceBoss { 0x7F106 };
constexpr ClassID kToolBoss { 0x7F107 };

class DocumentListImpl final : public CPMUnknown<IDocumentList> {
public:
    using CPMUnknown::CPMUnknown;
    int32 GetDocCount() const override { return int32(TheState().documents.size()); }
    // Indexes TheState().documents directly; an index outside it yields nullptr.
    IDocument* GetNthDoc(int32 index) const override
    {
        const auto& documents = TheState().documents;
        if (index < 0 || std::size_t(index) >= documents.size())
            return nullptr;
        InterfacePtr<IDocument> doc(documents[std::size_t(index)]->boss.get());
        return doc.get();
    }
};

class ApplicationImpl final : public CPMUnknown<IApplication> {
public:
    using CPMUnknown::CPMUnknown;
    IDocumentList* QueryDocumentList() const override
    {
        // Asks the application's own boss, where BuildHostBosses also adds DocumentListImpl.
        return static_cast<IDocumentList*>(Boss()->QueryInterface(IDocumentList::kDefaultIID));
    }
};

class WindowUtilsImpl final : public CPMUnknown<IWindowUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // The front window is the one with the largest activated value, with max_element keeping the
    // first on ties; nullptr when db belongs to no document or the document has no window.
    IWindow* QueryFrontWindow(IDataBase* db, int32) const override
    {
        const DocumentData* doc = FindDocumentOfDataBase(db);
        if (!doc || doc->windows.empty())
            return nullptr;
        const auto front = std::max_element(doc->windows.begin(), doc->windows.end(),
            [](const WindowData& a, const WindowData& b) { return a.activated < b.activated; });
        return static_cast<IWindow*>(front->boss->QueryInterface(IWindow::kDefaultIID));
    }
};

class ToolInfoImpl final : public CPMUnknown<IToolInfo> {
public:
    using CPMUnknown::CPMUnknown;
    // Each call records an effect carrying the tool name, or an empty string when this boss
    // matches no tool; the result is then an empty PMString.
    PMString GetToolName() const override
    {
        const ToolData* tool = Find();
        Model::RecordEffect(kDefaultIID.Get(), 8, tool ? tool->spec.name : "");
        return tool ? PMString(tool->spec.name) : PMString();
    }
    ActionID GetToolActionID() const override
    {
        const ToolData* tool = Find();
        Model::RecordEffect(kDefaultIID.Get(), 10, tool ? tool->spec.name : "");
        // An unmatched boss reports action 0.
        return ActionID(tool ? tool->spec.actionID : 0);
    }

private:
    // Matches tools by boss identity, checking the apply tool before the tool list, so an
    // IToolInfo on the apply tool's boss resolves there.
    const ToolData* Find() const
    {
        State& state = TheState();
        if (state.applyTool && state.applyTool->boss.get() == Boss())
            return &*state.applyTool;
        for (const auto& tool : state.tools) {
            if (tool.boss.get() == Boss())
                return &tool;
        }
        return nullptr;
    }
};

IToolInfo* QueryTool(const ToolData& tool)
{
    return static_cast<IToolInfo*>(tool.boss->QueryInterface(IToolInfo::kDefaultIID));
}

class ToolBoxUtilitiesImpl final : public CPMUnknown<IToolBoxUtilities> {
public:
    using CPMUnknown::CPMUnknown;
    // The effect is recorded before any check, naming "?" for an unknown tool; success needs a
    // tool from the list together with kToolBoxBoss, so the apply tool always fails, and a failure
    // leaves activeTool unchanged.
    ErrorCode SetActiveTool(IToolInfo* tool, ClassID toolBox) override
    {
        State& state = TheState();
        const IPMUnknown* boss = nullptr;
        InterfacePtr<IBossIdentity> identity(tool);
        boss = identity.get();
        const auto it = std::find_if(state.tools.begin(), state.tools.end(),
            [boss](const ToolData& t) { return t.boss.get() == boss; });
        const bool found = it != state.tools.end() && toolBox == kToolBoxBoss;
        Model::RecordEffect(kDefaultIID.Get(), 3,
            (it != state.tools.end() ? it->spec.name : std::string("?")) + " " + Hex(toolBox.Get()));
        if (!found)
            return kFailure;
        state.activeTool = int32(it - state.tools.begin());
        return kSuccess;
    }
    IToolInfo* QueryActiveTool(ClassID toolClass) const override
    {
        State& state = TheState();
        Model::RecordEffect(kDefaultIID.Get(), 4, Hex(toolClass.Get()));
        // An activeTool of -1 yields nullptr; any class other than the two tool boxes also yields
        // nullptr.
        if (toolClass == kToolBoxBoss && state.activeTool >= 0)
            return QueryTool(state.tools[std::size_t(state.activeTool)]);
        if (toolClass == kApplyToolBoss && state.applyTool)
            return QueryTool(*state.applyTool);
        return nullptr;
    }
    int32 GetNumTools() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 9, "");
        return int32(TheState().tools.size());
    }
    IToolInfo* QueryNthTool(int32 index) const override
    {
        const auto& tools = TheState().tools;
        // The requested index is recorded even when it is out of range.
        Model::RecordEffect(kDefaultIID.Get(), 10, std::to_string(index));
        if (index < 0 || std::size_t(index) >= tools.size())
            return nullptr;
        return QueryTool(tools[std::size_t(index)]);
    }
};

class StrokeFillProxyDataImpl final : public CPMUnknown<IStrokeFillProxyData> {
public:
    using CPMUnknown::CPMUnknown;
    // The flag lives in the shared State rather than in the workspace boss, so it survives
    // MakeWorkspace replacing that boss.
    bool16 IsFirstStateSet() const override
    {
        Model::RecordEffect(kDefaultIID.Get(), 3, "");
        return TheState().firstState;
    }
    void SetFirstState(bool16 set) override
    {
        Model::RecordEffect(kDefaultIID.Get(), 6, set ? "true" : "false");
        TheState().firstState = set != 0;
    }
};

class SessionImpl final : public CPMUnknown<ISession> {
public:
    using CPMUnknown::CPMUnknown;
    IPMUnknown* QueryWorkspace() const override
    {
        State& state = TheState();
        Model::RecordEffect(kDefaultIID.Get(), 7, "");
        // AddRef before returning the raw pointer gives the caller its own reference.
        state.workspace->AddRef();
        return state.workspace.get();
    }
};

// withData decides whether the workspace boss offers IStrokeFillProxyData at all.
BossRef MakeWorkspace(bool withData)
{
    BossRef workspace(Boss::Create(kWorkspaceBoss));
    if (withData)
        workspace->Add<StrokeFillProxyDataImpl>(IStrokeFillProxyData::kDefaultIID);
    return workspace;
}

// Each tool gets a fresh boss carrying ToolInfoImpl; that boss pointer is what ToolInfoImpl::Find
// and SetActiveTool match on.
ToolData MakeTool(ToolSpec spec, ClassID cls)
{
    ToolData tool { std::move(spec), BossRef(Boss::Create(cls)) };
    tool.boss->Add<ToolInfoImpl>(IToolInfo::kDefaultIID);
    return tool;
}

}

// Built on first use; application is set at the very start of building, so a nested TheState call
// during BuildHostBosses returns the partly built state instead of building again.
State& TheState()
{
    static State state;
    if (!state.application.get())
        BuildHostBosses(state);
    return state;
}

// BuildSelection runs after the layout and selection utilities are on the utilities boss and
// before the tool box utilities are added.
void BuildHostBosses(State& state)
{
    state.application = BossRef(Boss::Create(kApplicationBoss));
    state.application->Add<ApplicationImpl>(IApplication::kDefaultIID);
    state.application->Add<DocumentListImpl>(IDocumentList::kDefaultIID);
    AddHostUIImplementations(*state.application.get());
    AddSubject(*state.application.get());
    state.utilities = BossRef(Boss::Create(kUtilitiesBoss));
    state.utilities->Add<WindowUtilsImpl>(IWindowUtils::kDefaultIID);
    AddLayoutUtilities(*state.utilities.get());
    AddSelectionUtilities(*state.utilities.get());
    BuildSelection(state);
    state.utilities->Add<ToolBoxUtilitiesImpl>(IToolBoxUtilities::kDefaultIID);
    state.session = BossRef(Boss::Create(kSessionBoss));
    state.session->Add<SessionImpl>(ISession::kDefaultIID);
    AddActiveContext(*state.session.get());
    state.workspace = MakeWorkspace(true);
    BuildTools(state, Model::DefaultTools());
    state.applyTool = MakeTool({ "ApplyNone", 0 }, kApplyToolBoss);
}

void BuildTools(State& state, const std::vector<ToolSpec>& tools)
{
    // Old indices no longer refer to the new list, so the active tool is cleared to -1.
    state.tools.clear();
    for (const auto& spec : tools)
        state.tools.push_back(MakeTool(spec, kToolBoss));
    state.activeTool = -1;
}

void Model::Reset()
{
    State& state = TheState();
    // The loop relies on CloseDocument removing the front document from the list.
    while (!state.documents.empty())
        CloseDocument(state.documents.front()->id);
    BuildTools(state, DefaultTools());
    SetApplyTool("ApplyNone");
    SetWorkspaceData(true, false);
    ResetLayoutState(state);
    ResetNotifications(state);
    ResetView();
    // Effects are cleared after the other resets, so anything they recorded is dropped, and the
    // mark starts again at 0.
    state.effects.clear();
    state.mark = 0;
    HostUI::Reset();
}

std::vector<ToolSpec> Model::DefaultTools()
{
    static const char* const names[] = { "Selection", "Direct Selection", "Position", "Pen", "Add Anchor Point",
        "Delete Anchor Point", "Convert Direction Point", "Type", "Type on a Path", "Pencil", "Smooth", "Erase",
        "Line", "Rectangle Frame", "Ellipse Frame", "Polygon Frame", "Rectangle", "Ellipse", "Polygon",
        "Stroke Apply", "Rotate", "Scale", "Shear", "Free Transform", "Eyedropper", "Hand", "Zoom" };
    std::vector<ToolSpec> tools;
    // Action IDs run consecutively in list order: Selection gets 0x1D100 and Zoom, the 27th name,
    // gets 0x1D11A.
    uint32 action = 0x1D100;
    for (const char* name : names)
        tools.push_back({ name, action++ });
    return tools;
}

void Model::SetTools(const std::vector<ToolSpec>& tools) { BuildTools(TheState(), tools); }

std::vector<ToolSpec> Model::Tools()
{
    std::vector<ToolSpec> result;
    for (const auto& tool : TheState().tools)
        result.push_back(tool.spec);
    return result;
}

void Model::SetActiveTool(int32 index)
{
    State& state = TheState();
    // An out-of-range index clears the active tool to -1 instead of being rejected.
    state.activeTool = index >= 0 && std::size_t(index) < state.tools.size() ? index : -1;
}

int32 Model::ActiveTool() { return TheState().activeTool; }

// Each call makes a new apply-tool boss, so an IToolInfo from the previous apply tool no longer
// resolves in Find; nullopt leaves no apply tool.
void Model::SetApplyTool(std::optional<std::string> name)
{
    State& state = TheState();
    state.applyTool.reset();
    if (name)
        state.applyTool = MakeTool({ *name, 0 }, kApplyToolBoss);
}

void Model::SetWorkspaceData(bool present, bool firstState)
{
    State& state = TheState();
    // The workspace boss is remade only when presence changes, while firstState is set on every
    // call.
    if (present != state.workspaceData)
        state.workspace = MakeWorkspace(present);
    state.workspaceData = present;
    state.firstState = firstState;
}

bool Model::WorkspaceFirstState() { return TheState().firstState; }

Boss* Model::ApplicationBoss() { return TheState().application.get(); }

void Model::RecordEffect(uint32 iid, int32 operation, std::string arguments)
{
    TheState().effects.push_back({ iid, operation, std::move(arguments) });
}

std::vector<Effect> Model::Effects() { return TheState().effects; }

void Model::Mark() { TheState().mark = TheState().effects.size(); }

std::vector<Effect> Model::EffectsSinceMark()
{
    const State& state = TheState();
    // The mark is clamped to the log size, so a mark past the end gives an empty result instead of
    // an invalid iterator.
    return { state.effects.begin() + std::ptrdiff_t(std::min(state.mark, state.effects.size())), state.effects.end() };
}

}

// Every utility interface sits on the one utilities boss, so any IID is asked of it.
IPMUnknown* QueryHostUtility(PMIID iid) { return standin::pagelayout::TheState().utilities->QueryInterface(iid); }

IApplication* QueryHostApplication()
{
    return static_cast<IApplication*>(
        standin::pagelayout::TheState().application->QueryInterface(IApplication::kDefaultIID));
}

ISession* QueryHostSession()
{
    return static_cast<ISession*>(standin::pagelayout::TheState().session->QueryInterface(ISession::kDefaultIID));
}

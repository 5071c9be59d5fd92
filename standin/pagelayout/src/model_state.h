#pragma once
// The model's process-wide state, shared by the implementations and the fixture API.

#include "standin/pagelayout/boss.h"
#include "standin/pagelayout/commands.h"
#include "standin/pagelayout/model.h"
#include "standin/pagelayout/plugin.h"
#include "standin/pagelayout/selection_suites.h"

#include "layout_state.h"

#include "standin/pagelayout/page_items.h"

#include "standin/toolkit_refs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin::pagelayout {

// One reference to a boss, released on destruction.
class BossRef {
public:
    BossRef() = default;
    explicit BossRef(Boss* adopted) : m_boss(adopted) { }
    BossRef(BossRef&& other) noexcept : m_boss(std::exchange(other.m_boss, nullptr)) { }
    BossRef& operator=(BossRef&& other) noexcept
    {
        std::swap(m_boss, other.m_boss);
        return *this;
    }
    ~BossRef()
    {
        if (m_boss)
            m_boss->Release();
    }
    Boss* get() const { return m_boss; }
    Boss* operator->() const { return m_boss; }

private:
    Boss* m_boss = nullptr;
};

class DocumentDataBase final : public IDataBase {
public:
    IPMUnknown* Instantiate(UID uid, PMIID iid) const override;
    ClassID GetClass(UID uid) const override;
    UID GetRootUID() const override { return kRootUID; }
    bool GetSysFile(PMString& path) const override;
    bool GetSecondFile(PMString& path) const override;

    static constexpr UID kRootUID = 1;
    std::map<UID, Boss*> objects;
    std::optional<std::string> ownFile;
    std::optional<std::string> secondFile;
};

struct WindowData {
    BossRef boss;
    WindowRef window = nullptr;
    int32 zoom = 100;
    PMReal zoomFactor = 1.0;
    PMPoint scroll;
    std::uint64_t activated = 0;
    Selection selection;
    ReferencePointPosition refPosition = kTopLeft;
    PMPoint refPoint;
};

struct DocumentData {
    int32 id = 0;
    std::string name;
    std::unique_ptr<DocumentDataBase> db;
    BossRef boss;
    std::vector<WindowData> windows;
    UID nextUID = DocumentDataBase::kRootUID + 1;
    LayoutData layout;
    // Bosses of the layout objects, stored in the database by UID.
    std::vector<BossRef> layoutBosses;
    // The concrete selections; the defaults one is stored in the database.
    BossRef layoutSelection;
    BossRef textSelection;
    BossRef defaultSelection;
};

struct SequenceData {
    int32 id = 0;
    int32 mode = 0;
    int32 doc = 0; // the document its commands changed, 0 before the first
    CommandKind firstKind = CommandKind::Move;
    std::vector<UID> items; // of all its commands
    LayoutData before;
    LayoutData after;
};

struct ProcessorData {
    std::map<CommandKind, ErrorCode> refusals;
    std::vector<CommandRecord> records;
    std::vector<std::unique_ptr<SequenceData>> open; // outermost first
    std::vector<SequenceData> done;
    std::vector<SequenceData> undone;
    int32 nextSequence = 1;
};

struct ToolData {
    ToolSpec spec;
    BossRef boss;
};

struct State {
    std::vector<std::unique_ptr<DocumentData>> documents; // front first
    int32 nextDocumentId = 1;
    int32 nextUntitled = 1;
    std::uint64_t activationClock = 0;
    std::vector<ToolData> tools;
    int32 activeTool = -1;
    std::optional<ToolData> applyTool;
    BossRef application;
    BossRef utilities;
    BossRef session;
    BossRef workspace;
    bool workspaceData = true;
    bool firstState = false;
    BossRef selection;
    std::vector<PMIID> selectionAddIns;
    struct ConcreteImplementation {
        ConcreteSelection kind;
        PMIID iid;
        ImplementationEntry entry;
        bool extension;
    };
    std::vector<ConcreteImplementation> concreteImplementations;
    std::vector<std::pair<PMIID, BossRef>> extraSuites;
    SuiteBroadcastData lastBroadcast;
    std::vector<std::pair<PMIID, ImplementationEntry>> documentImplementations;
    std::vector<std::pair<ImplementationEntry, ImplementationEntry>> responders; // provider, responder
    ProcessorData processor;
    std::vector<Effect> effects;
    std::size_t mark = 0;
};

State& TheState();
DocumentData* FindDocument(int32 id);
DocumentData* FindDocumentOfBoss(const IPMUnknown* boss);
DocumentData* FindDocumentOfDataBase(const IDataBase* db);
const WindowData* FindWindowOfBoss(const IPMUnknown* boss, const DocumentData** owner = nullptr);
std::string WindowTitle(const DocumentData& doc, std::size_t index);
void BuildHostBosses(State& state);
void BuildTools(State& state, const std::vector<ToolSpec>& tools);
void BuildSelection(State& state);
void ResetLayoutState(State& state);
// The document's concrete selections and spread list.
void BuildConcreteSelections(DocumentData& doc);
void ResetConcreteSelections(State& state);
void AddIntegratorTarget(Boss& abstractSelection);
// Subjects and signals (notifications.cpp).
void AddSubject(Boss& boss);
void NotifySubject(Boss* boss, ClassID change, PMIID protocol, void* changedBy);
void AddDocumentImplementations(DocumentData& doc);
void SendDocumentSignal(const DocumentData& doc, ServiceID service);
void ResetNotifications(State& state);
// Tells the active concrete selection that the selection changed.
void NotifySelectionChanged();
// The layout data and UID of the document object `boss` belongs to; null when none.
LayoutData* LayoutOf(const IPMUnknown* boss, UID* uid = nullptr);
DocumentData* FrontDocument();
WindowData* FrontWindow(DocumentData& doc);
// The front window's selection; null without a document or window.
const Selection* ActiveSelection(DocumentData** doc = nullptr);
// A command of the processor (commands.cpp); `apply` changes the layout of `doc`.
struct CommandData {
    CommandKind kind;
    int32 doc;
    std::string arguments;
    std::function<void(LayoutData&)> apply;
    std::vector<UID> items;
};
IPMUnknown* NewCommand(CommandData data, ICommand::CommandState state = ICommand::kNotDone);
// Tells the active concrete selection that a command was done, undone or redone.
void BroadcastCommand(const CommandData& data, ICommand::CommandState state);
ErrorCode Process(CommandData& data);
// The view's commands (layout_view.cpp): true when `command` is one, with its status.
bool ProcessViewCommand(ICommand* command, ErrorCode& status);
// Redraws the document's front window after the redraw delay.
void ScheduleLayoutRedraw(int32 doc);
void AddActiveContext(Boss& session);
void AddViewControl(Boss& window);
void ResetView();
std::string Hex(uint32 value);
std::string Num(double value);

}

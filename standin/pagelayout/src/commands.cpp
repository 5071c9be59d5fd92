// The command processor: commands, sequences with their modes, refusal, undo and redo.
#include "model_state.h"

#include "standin/pagelayout/commands.h"

#include <algorithm>

namespace standin::pagelayout {

namespace {

constexpr ClassID kCommandBoss { 0x7F11B };
// Sequences kept for undo; older ones are forgotten.
constexpr std::size_t kUndoDepth = 100;

// Holds a command's data and state. Its item list uses the database of the document named by
// data.doc, or a null database when no such document exists.
class CommandImpl final : public CPMUnknown<ICommand> {
public:
    CommandImpl(IPMUnknown* boss, CommandData data, CommandState state)
        : CPMUnknown(boss), m_data(std::move(data)), m_state(state), m_items(FindDataBase(m_data.doc))
    {
        for (UID uid : m_data.items)
            m_items.Append(uid);
    }
    const char* GetName() const override { return CommandKindName(m_data.kind); }
    CommandState GetCommandState() const override { return m_state; }
    const UIDList& GetItemList() const override { return m_items; }
    CommandData& Data() { return m_data; }
    void SetState(CommandState state) { m_state = state; }

private:
    static IDataBase* FindDataBase(int32 doc)
    {
        DocumentData* data = FindDocument(doc);
        return data ? data->db.get() : nullptr;
    }
    CommandData m_data;
    CommandState m_state;
    UIDList m_items;
};

// Refers to, and does not own, a SequenceData held in ProcessorData::open, so it must be dropped
// no later than that entry.
class SequenceHandle final : public ICommandSequence {
public:
    explicit SequenceHandle(SequenceData& data) : m_data(data) { }
    void SetMode(int32 mode) override { m_data.mode = mode; }
    int32 GetID() const override { return m_data.id; }
    SequenceData& Data() { return m_data; }

private:
    SequenceData& m_data;
};

// Handles of open sequences, one per entry of ProcessorData::open.
std::vector<std::unique_ptr<SequenceHandle>>& Handles()
{
    static std::vector<std::unique_ptr<SequenceHandle>> handles;
    return handles;
}

LayoutData* LayoutOfDocument(int32 doc)
{
    DocumentData* data = FindDocument(doc);
    return data ? &data->layout : nullptr;
}

// Appends a finished sequence to the undo history and drops the oldest once more than kUndoDepth
// are held, so the 101st push evicts the first. Redo history is cleared because a new action
// follows the undone ones.
void Keep(ProcessorData& processor, SequenceData sequence)
{
    processor.done.push_back(std::move(sequence));
    if (processor.done.size() > kUndoDepth)
        processor.done.erase(processor.done.begin());
    processor.undone.clear();
}

// Overwrites the document's whole layout with one snapshot. Nothing happens if the document is
// gone.
void Restore(const SequenceData& sequence, bool after)
{
    if (LayoutData* layout = LayoutOfDocument(sequence.doc))
        *layout = after ? sequence.after : sequence.before;
}

}

const char* CommandKindName(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Move: return "move";
    case CommandKind::Scale: return "scale";
    case CommandKind::Rotate: return "rotate";
    case CommandKind::Shear: return "shear";
    case CommandKind::StrokeWeight: return "stroke";
    case CommandKind::TextAttribute: return "textattr";
    }
    return "?";
}

// Release drops the creation reference right after the query, so the reference that QueryInterface
// added is the one the caller holds.
IPMUnknown* NewCommand(CommandData data, ICommand::CommandState state)
{
    Boss* boss = Boss::Create(kCommandBoss);
    boss->Add(ICommand::kDefaultIID, new CommandImpl(boss, std::move(data), state),
        [](IPMUnknown* p) { delete static_cast<CommandImpl*>(p); });
    IPMUnknown* command = boss->QueryInterface(ICommand::kDefaultIID);
    boss->Release();
    return command;
}

// Every call is recorded, refused or not, with the innermost open sequence's id and mode, or 0 for
// each when none is open. A code set by RefuseCommands is returned as is, and a missing document
// gives kFailure. Outside any sequence, the command becomes its own undo step, with layout
// snapshots taken before and after apply. Inside a sequence, the outermost sequence collects the
// items.
ErrorCode Process(CommandData& data)
{
    ProcessorData& processor = TheState().processor;
    const auto refusal = processor.refusals.find(data.kind);
    const ErrorCode status = refusal == processor.refusals.end() ? kSuccess : refusal->second;
    SequenceData* innermost = processor.open.empty() ? nullptr : processor.open.back().get();
    processor.records.push_back({ CommandKindName(data.kind), data.arguments, innermost ? innermost->id : 0,
        innermost ? innermost->mode : 0, status });
    LayoutData* layout = LayoutOfDocument(data.doc);
    if (status != kSuccess || !layout)
        return status != kSuccess ? status : kFailure;
    if (processor.open.empty()) {
        SequenceData single { processor.nextSequence++, 0, data.doc, data.kind, data.items, *layout, {} };
        data.apply(*layout);
        single.after = *layout;
        Keep(processor, std::move(single));
        BroadcastCommand(data, ICommand::kDone);
        ScheduleLayoutRedraw(data.doc);
        return kSuccess;
    }
    SequenceData& outermost = *processor.open.front();
    // A doc of 0 marks a sequence that no command has reached yet, so only the first command fixes
    // its document, its kind and its before snapshot.
    if (outermost.doc == 0) {
        outermost.doc = data.doc;
        outermost.firstKind = data.kind;
        outermost.before = *layout;
    }
    // Items accumulate across commands so that the undo and redo broadcasts can name every item
    // the sequence touched.
    outermost.items.insert(outermost.items.end(), data.items.begin(), data.items.end());
    data.apply(*layout);
    BroadcastCommand(data, ICommand::kDone);
    ScheduleLayoutRedraw(data.doc);
    return kSuccess;
}

// Add-ins are removed from the selection boss before their IID list is cleared, because afterwards
// nothing would record which ones to take off.
void ResetLayoutState(State& state)
{
    state.processor.refusals.clear();
    state.processor.records.clear();
    state.processor.done.clear();
    state.processor.undone.clear();
    state.processor.open.clear();
    Handles().clear();
    for (PMIID iid : state.selectionAddIns)
        state.selection->Remove(iid);
    state.selectionAddIns.clear();
    ResetConcreteSelections(state);
}

// Passing kSuccess lifts the refusal for that kind. Any other code makes Process return that code
// for every later command of the kind.
void Layout::RefuseCommands(CommandKind kind, ErrorCode code)
{
    auto& refusals = TheState().processor.refusals;
    if (code == kSuccess)
        refusals.erase(kind);
    else
        refusals[kind] = code;
}

std::vector<CommandRecord> Layout::Commands() { return TheState().processor.records; }

namespace {

// Moves the last sequence of `from` to `to`, restoring the layout before or after it.
bool Step(std::vector<SequenceData>& from, std::vector<SequenceData>& to, bool after)
{
    // Undo and redo are refused while any sequence is open, so history cannot shift under a
    // sequence that is still collecting commands.
    if (from.empty() || !TheState().processor.open.empty())
        return false;
    Restore(from.back(), after);
    to.push_back(std::move(from.back()));
    from.pop_back();
    const SequenceData& moved = to.back();
    // The broadcast command carries the sequence's first kind and all its items, with an apply
    // that changes nothing.
    CommandData command { moved.firstKind, moved.doc, "", [](LayoutData&) { }, moved.items };
    BroadcastCommand(command, after ? ICommand::kRedone : ICommand::kUndone);
    return true;
}

}

// Undo restores the before snapshot of the newest done sequence and moves it to undone. Redo does
// the opposite, using the after snapshot.
bool Layout::Undo() { return Step(TheState().processor.done, TheState().processor.undone, false); }

bool Layout::Redo() { return Step(TheState().processor.undone, TheState().processor.done, true); }

}

using namespace standin::pagelayout;

// Each call opens a nested sequence with an id drawn from the same counter that single commands
// use. Its handle is pushed at the same time, so open and Handles stay in step.
ICommandSequence* CmdUtils::BeginCommandSequence()
{
    ProcessorData& processor = TheState().processor;
    processor.open.push_back(std::make_unique<SequenceData>());
    processor.open.back()->id = processor.nextSequence++;
    Handles().push_back(std::make_unique<SequenceHandle>(*processor.open.back()));
    return Handles().back().get();
}

// Only the innermost open sequence may be ended. Any other handle, or having no sequence open,
// gives kFailure and leaves both stacks unchanged. Nested sequences are simply popped. Only an
// outermost sequence that received a command, and whose document still exists, is kept for undo.
ErrorCode CmdUtils::EndCommandSequence(ICommandSequence* sequence)
{
    ProcessorData& processor = TheState().processor;
    auto& handles = Handles();
    if (handles.empty() || handles.back().get() != sequence)
        return kFailure;
    std::unique_ptr<SequenceData> data = std::move(processor.open.back());
    processor.open.pop_back();
    handles.pop_back();
    if (processor.open.empty() && data->doc != 0) {
        if (LayoutData* layout = LayoutOfDocument(data->doc)) {
            data->after = *layout;
            Keep(processor, std::move(*data));
        }
    }
    return kSuccess;
}

ErrorCode CmdUtils::ProcessCommand(ICommand* command)
{
    if (!command)
        return kFailure;
    // View commands are handled first and report their own status. Every other command is cast to
    // CommandImpl, so it must come from NewCommand.
    if (ErrorCode status = kSuccess; ProcessViewCommand(command, status))
        return status;
    return Process(static_cast<CommandImpl*>(command)->Data());
}

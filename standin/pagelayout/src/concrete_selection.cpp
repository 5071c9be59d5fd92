// The concrete selections of each document, the abstract selection's list of concrete suites and
// the notifications the active concrete selection receives.
#include "model_state.h"

#include <algorithm>

namespace standin::pagelayout {

namespace {

constexpr ClassID kLayoutSelectionBoss { 0x7F11C };
constexpr ClassID kTextSelectionBoss { 0x7F11D };
constexpr ClassID kDefaultSelectionBoss { 0x7F11E };
constexpr ClassID kExtraSuiteBoss { 0x7F11F };

// Matches the document by the database that the boss's IBossIdentity reports. The result is null
// when no document uses that database.
DocumentData* DocumentOf(const IPMUnknown* boss)
{
    DocumentData* doc = FindDocumentOfDataBase(GetDataBase(boss));
    return doc;
}

// The selection belongs to the document's front window, so bringing another window forward can
// change the active selection.
const Selection* SelectionOfDocument(DocumentData* doc)
{
    WindowData* window = doc ? FrontWindow(*doc) : nullptr;
    return window ? &window->selection : nullptr;
}

// Page items take precedence over a text story, so a selection holding both counts as Layout. An
// empty selection, or no selection at all, is Defaults.
ConcreteSelection KindOf(const Selection* selection)
{
    if (selection && !selection->items.empty())
        return ConcreteSelection::Layout;
    if (selection && selection->story != kInvalidUID)
        return ConcreteSelection::Text;
    return ConcreteSelection::Defaults;
}

Boss* BossOf(DocumentData& doc, ConcreteSelection kind)
{
    switch (kind) {
    case ConcreteSelection::Layout: return doc.layoutSelection.get();
    case ConcreteSelection::Text: return doc.textSelection.get();
    case ConcreteSelection::Defaults: return doc.defaultSelection.get();
    }
    return nullptr;
}

// Reads the selection again on every call rather than caching it, so results follow window and
// selection changes.
class LayoutTarget final : public CPMUnknown<ILayoutTarget> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 HasPageItems() const override
    {
        const Selection* selection = SelectionOfDocument(DocumentOf(Boss()));
        return selection && !selection->items.empty();
    }
    // Both arguments are ignored. The list is built in the boss's database and holds the front
    // window's selected items in their stored order.
    UIDList GetItemList(int32, int32) const override
    {
        UIDList list(GetDataBase(Boss()));
        if (const Selection* selection = SelectionOfDocument(DocumentOf(Boss()))) {
            for (UID uid : selection->items)
                list.Append(uid);
        }
        return list;
    }
};

// Without a text selection, start and end are -1 and the span is 0. Otherwise the span is end
// minus start, so a selection from 3 to 8 gives 5.
class TextFocus final : public CPMUnknown<ITextFocus> {
public:
    using CPMUnknown::CPMUnknown;
    int32 GetStart() const override
    {
        const Selection* selection = Text();
        return selection ? selection->start : -1;
    }
    int32 GetEnd() const override
    {
        const Selection* selection = Text();
        return selection ? selection->end : -1;
    }
    int32 GetSpan() const override
    {
        const Selection* selection = Text();
        return selection ? selection->end - selection->start : 0;
    }

private:
    const Selection* Text() const
    {
        const Selection* selection = SelectionOfDocument(DocumentOf(Boss()));
        return selection && selection->story != kInvalidUID ? selection : nullptr;
    }
};

class TextTarget final : public CPMUnknown<ITextTarget> {
public:
    using CPMUnknown::CPMUnknown;
    ITextModel* QueryTextModel() const override
    {
        const Selection* selection = SelectionOfDocument(DocumentOf(Boss()));
        IDataBase* db = GetDataBase(Boss());
        if (!selection || selection->story == kInvalidUID || !db)
            return nullptr;
        // The model is instantiated from the document database by the story's UID, so a story not
        // registered in objects yields null.
        return static_cast<ITextModel*>(db->Instantiate(selection->story, ITextModel::kDefaultIID));
    }
    ITextFocus* QueryTextFocus() const override
    {
        const Selection* selection = SelectionOfDocument(DocumentOf(Boss()));
        if (!selection || selection->story == kInvalidUID)
            return nullptr;
        // The focus is queried from this same boss, which BuildConcreteSelections also gives a
        // TextFocus.
        return static_cast<ITextFocus*>(Boss()->QueryInterface(ITextFocus::kDefaultIID));
    }
};

class SpreadList final : public CPMUnknown<ISpreadList> {
public:
    using CPMUnknown::CPMUnknown;
    int32 GetSpreadCount() const override
    {
        const DocumentData* doc = DocumentOf(Boss());
        return doc ? int32(doc->layout.spreads.size()) : 0;
    }
};

// Lists the active concrete selection's suite, then the extra ones.
class IntegratorTarget final : public CPMUnknown<IIntegratorTarget> {
public:
    using CPMUnknown::CPMUnknown;
    // With no front document or no front window, only the extra suites are listed. The active boss
    // may lack iid, in which case it adds nothing. Extra suites are appended for each matching
    // entry, in the order they were listed.
    Suites GetTarget(PMIID iid) const override
    {
        Suites suites;
        if (DocumentData* doc = FrontDocument()) {
            if (FrontWindow(*doc)) {
                if (IPMUnknown* suite = BossOf(*doc, KindOf(SelectionOfDocument(doc)))->QueryInterface(iid))
                    suites.emplace_back(suite);
            }
        }
        for (const auto& [extraIID, boss] : TheState().extraSuites) {
            if (extraIID == iid)
                suites.emplace_back(boss->QueryInterface(iid));
        }
        return suites;
    }
};

void AddImplementation(Boss& boss, const State::ConcreteImplementation& added)
{
    // Removing first makes a repeated registration replace the old implementation instead of
    // sitting behind it, where QueryInterface would never reach it.
    boss.Remove(added.iid);
    boss.Add(added.iid, added.entry.create(&boss), added.entry.destroy);
}

void AddTo(DocumentData& doc, const State::ConcreteImplementation& added)
{
    AddImplementation(*BossOf(doc, added.kind), added);
}

// Each extension of the active concrete selection, with a reference held while it runs.
template <class Notify>
void NotifyActive(Notify notify)
{
    // Does nothing without a front document that has a window.
    DocumentData* doc = FrontDocument();
    if (!doc || !FrontWindow(*doc))
        return;
    State& state = TheState();
    const ConcreteSelection kind = KindOf(SelectionOfDocument(doc));
    BossRef active(BossOf(*doc, kind));
    // Adding a reference before wrapping the boss gives this function its own reference, so the
    // boss outlives the notifications even if a handler drops the document's reference.
    active->AddRef();
    std::vector<PMIID> extensions;
    // IIDs are collected before any handler runs, so handlers that register implementations do not
    // alter the list being walked. Only extensions registered for the active kind are notified, in
    // registration order.
    for (const auto& added : state.concreteImplementations) {
        if (added.extension && added.kind == kind)
            extensions.push_back(added.iid);
    }
    for (PMIID iid : extensions) {
        if (InterfacePtr<ISelectionExtension> extension { active.get(), iid })
            notify(*extension);
    }
}

}

// The layout and text selection bosses have no UID. Only the defaults boss gets one and is
// registered in the database, so it alone can be instantiated by UID. Implementations registered
// earlier are then applied, so a new document matches the ones already open.
void BuildConcreteSelections(DocumentData& doc)
{
    DocumentDataBase* db = doc.db.get();
    doc.layoutSelection = BossRef(Boss::Create(kLayoutSelectionBoss, db, kInvalidUID));
    doc.layoutSelection->Add<LayoutTarget>(ILayoutTarget::kDefaultIID);
    doc.textSelection = BossRef(Boss::Create(kTextSelectionBoss, db, kInvalidUID));
    doc.textSelection->Add<TextTarget>(ITextTarget::kDefaultIID);
    doc.textSelection->Add<TextFocus>(ITextFocus::kDefaultIID);
    const UID defaults = doc.nextUID++;
    doc.defaultSelection = BossRef(Boss::Create(kDefaultSelectionBoss, db, defaults));
    db->objects[defaults] = doc.defaultSelection.get();
    doc.boss->Add<SpreadList>(ISpreadList::kDefaultIID);
    for (const auto& added : TheState().concreteImplementations)
        AddTo(doc, added);
}

void AddIntegratorTarget(Boss& abstractSelection) { abstractSelection.Add<IntegratorTarget>(IIntegratorTarget::kDefaultIID); }

// Only the registered implementations are removed. The built-in targets and the bosses themselves
// remain.
void ResetConcreteSelections(State& state)
{
    for (auto& doc : state.documents) {
        for (const auto& added : state.concreteImplementations)
            BossOf(*doc, added.kind)->Remove(added.iid);
    }
    state.concreteImplementations.clear();
    state.extraSuites.clear();
    state.lastBroadcast.clear();
}

// Each broadcast wraps a freshly made command in the given state. The data that extensions fill in
// replaces lastBroadcast, even when no extension ran.
void BroadcastCommand(const CommandData& data, ICommand::CommandState state)
{
    class Message final : public IDocumentBroadcastMsg {
    public:
        explicit Message(ICommand* command) : m_command(command) { }
        ICommand* GetCommand() const override { return m_command.get(); }

    private:
        InterfacePtr<ICommand> m_command;
    };
    const Message message(static_cast<ICommand*>(NewCommand(data, state)));
    SuiteBroadcastData broadcast;
    NotifyActive([&](ISelectionExtension& extension) {
        extension.SelectionAttributeChanged(&broadcast, kDocumentBroadcastProtocol,
            const_cast<Message*>(&message));
    });
    TheState().lastBroadcast = std::move(broadcast);
}

void NotifySelectionChanged()
{
    SuiteBroadcastData broadcast;
    NotifyActive([&](ISelectionExtension& extension) { extension.SelectionChanged(&broadcast, PMIID(), nullptr); });
    TheState().lastBroadcast = std::move(broadcast);
}

// Registering the same kind and IID again replaces the earlier entry, both in the list and on
// every open document's boss.
void Layout::AddConcreteImplementation(ConcreteSelection kind, PMIID iid, const ImplementationEntry& entry,
    bool extension)
{
    State& state = TheState();
    const State::ConcreteImplementation added { kind, iid, entry, extension };
    std::erase_if(state.concreteImplementations,
        [&](const auto& other) { return other.kind == kind && other.iid == iid; });
    state.concreteImplementations.push_back(added);
    for (auto& doc : state.documents)
        AddTo(*doc, added);
}

// Each call makes a new boss, so an IID listed twice yields two suites from GetTarget.
void Layout::ListExtraSuite(PMIID iid, const ImplementationEntry& entry)
{
    Boss* boss = Boss::Create(kExtraSuiteBoss);
    boss->Add(iid, entry.create(boss), entry.destroy);
    TheState().extraSuites.emplace_back(iid, BossRef(boss));
}

ConcreteSelection Layout::ActiveConcreteSelection() { return KindOf(SelectionOfDocument(FrontDocument())); }

// Returns the raw IDs of the last broadcast's keys, in the container's iteration order.
std::vector<uint32> Layout::LastBroadcast()
{
    std::vector<uint32> ids;
    for (const auto& entry : TheState().lastBroadcast)
        ids.push_back(entry.first.Get());
    return ids;
}

}

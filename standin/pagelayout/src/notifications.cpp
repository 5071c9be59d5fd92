// Subjects on the application and document bosses, and the signals of documents created, opened
// and closing.
#include "model_state.h"

#include "standin/pagelayout/notifications.h"

#include <algorithm>

namespace standin::pagelayout {

namespace {

constexpr ClassID kServiceBoss { 0x7F120 };
constexpr ClassID kSignalBoss { 0x7F121 };

class Subject final : public CPMUnknown<ISubject> {
public:
    using CPMUnknown::CPMUnknown;
    bool16 AttachObserver(IPMUnknown* observer, PMIID protocol, PMIID observerIID) override
    {
        // A null observer, or an exact repeat of the same observer, protocol and IID triple, is
        // refused with false. The same observer may still attach under another protocol or IID.
        if (!observer || IsAttached(observer, protocol, observerIID))
            return false;
        m_entries.push_back({ observer, protocol, observerIID });
        return true;
    }
    void DetachObserver(IPMUnknown* observer, PMIID protocol, PMIID observerIID) override
    {
        // Only the exact triple is removed. Detaching something that is not attached does nothing.
        std::erase_if(m_entries, [&](const Entry& e) { return e.Is(observer, protocol, observerIID); });
    }
    bool16 IsAttached(IPMUnknown* observer, PMIID protocol, PMIID observerIID) const override
    {
        return std::any_of(m_entries.begin(), m_entries.end(),
            [&](const Entry& e) { return e.Is(observer, protocol, observerIID); });
    }

    // Observers may detach themselves or others while being told; those detached are skipped.
    void Notify(ClassID change, PMIID protocol, void* changedBy)
    {
        // The matching entries are copied first, so observers that attach or detach during Update
        // do not disturb this loop. Each copied entry is checked again before it is told.
        std::vector<Entry> told;
        for (const Entry& e : m_entries) {
            if (e.protocol == protocol)
                told.push_back(e);
        }
        for (const Entry& e : told) {
            if (!IsAttached(e.observer, e.protocol, e.iid))
                continue;
            // The observer is asked for the IObserver under its own recorded IID. If that query
            // fails, the entry is skipped quietly.
            if (InterfacePtr<IObserver> observer { e.observer, e.iid })
                observer->Update(change, this, protocol, changedBy);
        }
    }
    // Each pair is (protocol, observer IID), in attach order, and observer pointers are left out.
    std::vector<std::pair<uint32, uint32>> Attached() const
    {
        std::vector<std::pair<uint32, uint32>> pairs;
        for (const Entry& e : m_entries)
            pairs.emplace_back(e.protocol.Get(), e.iid.Get());
        return pairs;
    }
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        IPMUnknown* observer;
        PMIID protocol;
        PMIID iid;
        // Observer identity is pointer equality, so two interfaces on one boss count as different
        // observers.
        bool Is(const IPMUnknown* o, PMIID p, PMIID i) const { return observer == o && protocol == p && iid == i; }
    };
    std::vector<Entry> m_entries;
};

Subject* SubjectOf(const IPMUnknown* boss)
{
    // The cast assumes that whatever answers ISubject on the boss is this Subject. A boss without
    // ISubject yields null. The pointer stays valid after the InterfacePtr releases, because the
    // boss still holds the implementation.
    InterfacePtr<ISubject> subject { boss };
    // The model's own implementation; the reference is the boss's, held by the caller.
    return static_cast<Subject*>(subject.get());
}

class SignalMgr final : public CPMUnknown<ISignalMgr> {
public:
    using CPMUnknown::CPMUnknown;
    ServiceID GetServiceID() const override { return service; }
    ServiceID service;
};

class DocumentSignalData final : public CPMUnknown<IDocumentSignalData> {
public:
    using CPMUnknown::CPMUnknown;
    UIDRef GetDocument() const override { return document; }
    UIDRef document;
};

}

void AddSubject(Boss& boss) { boss.Add<Subject>(ISubject::kDefaultIID); }

void NotifySubject(Boss* boss, ClassID change, PMIID protocol, void* changedBy)
{
    if (!boss)
        return;
    // Takes an extra reference that `held` gives back on return, so the boss stays alive even if
    // an observer drops its own references while being notified.
    BossRef held(boss);
    boss->AddRef();
    if (Subject* subject = SubjectOf(boss))
        subject->Notify(change, protocol, changedBy);
}

void AddDocumentImplementations(DocumentData& doc)
{
    AddSubject(*doc.boss.get());
    // Implementations are added in registration order, after the subject.
    for (const auto& [iid, entry] : TheState().documentImplementations)
        doc.boss->Add(iid, entry.create(doc.boss.get()), entry.destroy);
}

void SendDocumentSignal(const DocumentData& doc, ServiceID service)
{
    // Responders receive the document's root UID in its own database, not the document boss.
    const UIDRef document(doc.db.get(), DocumentDataBase::kRootUID);
    // Copied, so a responder that registers more services while responding does not invalidate
    // this loop.
    const auto responders = TheState().responders;
    for (const auto& [provider, responder] : responders) {
        // A fresh service boss is built for each registered pair, with both of its
        // implementations, before it is known whether the provider serves this signal. It is
        // released at the end of the iteration.
        BossRef serviceBoss(Boss::Create(kServiceBoss));
        serviceBoss->Add(IK2ServiceProvider::kDefaultIID, provider.create(serviceBoss.get()), provider.destroy);
        serviceBoss->Add(IResponder::kDefaultIID, responder.create(serviceBoss.get()), responder.destroy);
        InterfacePtr<IK2ServiceProvider> services { serviceBoss.get() };
        IK2ServiceProvider::ServiceIDList ids;
        if (services)
            services->GetServiceIDs(ids);
        // Providers that do not list `service` among their IDs are skipped. A boss without
        // IK2ServiceProvider leaves `ids` empty and is skipped as well.
        if (std::find(ids.begin(), ids.end(), service) == ids.end())
            continue;
        BossRef signal(Boss::Create(kSignalBoss));
        signal->Add<SignalMgr>(ISignalMgr::kDefaultIID);
        signal->Add<DocumentSignalData>(IDocumentSignalData::kDefaultIID);
        InterfacePtr<ISignalMgr> mgr { signal.get() };
        // The static casts rely on these interfaces having just been added by this function as
        // SignalMgr and DocumentSignalData.
        static_cast<SignalMgr*>(mgr.get())->service = service;
        InterfacePtr<IDocumentSignalData> data { signal.get() };
        static_cast<DocumentSignalData*>(data.get())->document = document;
        if (InterfacePtr<IResponder> answer { serviceBoss.get() })
            answer->Respond(mgr.get());
    }
}

void ResetNotifications(State& state)
{
    // Document bosses that already exist keep the implementations they were given. Only the
    // application subject's observers are dropped.
    state.documentImplementations.clear();
    state.responders.clear();
    if (Subject* subject = SubjectOf(state.application.get()))
        subject->Clear();
}

void Model::AddDocumentImplementation(PMIID iid, const ImplementationEntry& entry)
{
    State& state = TheState();
    // Recorded so that documents made later receive it through AddDocumentImplementations.
    state.documentImplementations.emplace_back(iid, entry);
    for (auto& doc : state.documents) {
        // Open documents drop any implementation already under `iid` before the new one is added,
        // so a repeated registration replaces it rather than stacking.
        doc->boss->Remove(iid);
        doc->boss->Add(iid, entry.create(doc->boss.get()), entry.destroy);
    }
}

void Model::AddResponderService(const ImplementationEntry& provider, const ImplementationEntry& responder)
{
    TheState().responders.emplace_back(provider, responder);
}

void Model::Quit() { NotifySubject(TheState().application.get(), kQuitApplicationChange, kApplicationProtocol, nullptr); }

std::vector<std::pair<uint32, uint32>> Model::Observers(int32 docId)
{
    // An ID of 0 means the application boss. Any other ID is looked up as a document, and an
    // unknown ID gives an empty list.
    const Boss* boss = docId == 0 ? TheState().application.get() : nullptr;
    if (docId != 0) {
        const DocumentData* doc = FindDocument(docId);
        boss = doc ? doc->boss.get() : nullptr;
    }
    const Subject* subject = boss ? SubjectOf(boss) : nullptr;
    return subject ? subject->Attached() : std::vector<std::pair<uint32, uint32>>();
}

}

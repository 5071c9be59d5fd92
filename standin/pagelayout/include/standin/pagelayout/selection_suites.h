#pragma once
// The host's selection architecture as suites see it: the abstract selection lists the concrete
// suites behind an interface (IIntegratorTarget); concrete selection bosses (layout, text,
// defaults) carry the concrete suites, their targets and the selection extensions the host
// notifies; the fan-out templates walk the listed suites.
//
// One concrete selection is active at a time: layout when page items are selected, text with a
// text focus, the defaults otherwise. Only its extensions hear of changes, and only its suites
// are listed (a test may list more, after it).

#include "standin/pagelayout/commands.h"
#include "standin/pagelayout/page_items.h"

#include <boost/function.hpp>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class ISubject;

// Data a concrete suite shares with clients when it reports a change.
class SelectionSuiteData {
public:
    virtual ~SelectionSuiteData() = default;
};

// Sorted by interface ID.
using SuiteBroadcastData = std::vector<std::pair<PMIID, std::shared_ptr<SelectionSuiteData>>>;
using ProtocolCollection = std::vector<PMIID>;

inline bool HasSuiteEntry(const SuiteBroadcastData& data, PMIID iid)
{
    return std::any_of(data.begin(), data.end(), [iid](const auto& entry) { return entry.first == iid; });
}

// Keeps the order; an entry already present stays as it is.
inline void InsertSuiteEntry(SuiteBroadcastData& data, PMIID iid, std::shared_ptr<SelectionSuiteData> suiteData)
{
    const auto at = std::lower_bound(data.begin(), data.end(), iid,
        [](const auto& entry, PMIID key) { return entry.first < key; });
    if (at == data.end() || !(at->first == iid))
        data.insert(at, { iid, std::move(suiteData) });
}

// On the abstract selection: the concrete suites implementing an interface, in the host's order.
class IIntegratorTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A0 };
    using Suites = std::vector<InterfacePtr<IPMUnknown>>;
    virtual Suites GetTarget(PMIID iid) const = 0;
};

// What the host tells a concrete selection's extensions.
class ISelectionExtension : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A1 };
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
    virtual void SelectionChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message) = 0;
    virtual void SelectionAttributeChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message) = 0;
    virtual void HandleIntegratorSuiteMessage(void* message, ClassID theChange, ISubject* subject, PMIID protocol,
        void* changedBy) = 0;
    virtual std::unique_ptr<ProtocolCollection> CreateObserverProtocolCollection() = 0;
};

// Forwards the notifications to the suite `Suite` on the same boss.
template <class Suite>
class SelectionExt final : public CPMUnknown<ISelectionExtension> {
public:
    using CPMUnknown::CPMUnknown;
    void Startup() override
    {
        if (InterfacePtr<Suite> suite { Boss(), Suite::kDefaultIID })
            suite->Startup();
    }
    void Shutdown() override
    {
        if (InterfacePtr<Suite> suite { Boss(), Suite::kDefaultIID })
            suite->Shutdown();
    }
    void SelectionChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message) override
    {
        if (InterfacePtr<Suite> suite { Boss(), Suite::kDefaultIID })
            suite->SelectionChanged(broadcastData, messageID, message);
    }
    void SelectionAttributeChanged(SuiteBroadcastData* broadcastData, PMIID messageID, void* message) override
    {
        if (InterfacePtr<Suite> suite { Boss(), Suite::kDefaultIID })
            suite->SelectionAttributeChanged(broadcastData, messageID, message);
    }
    void HandleIntegratorSuiteMessage(void* message, ClassID theChange, ISubject* subject, PMIID protocol,
        void* changedBy) override
    {
        if (InterfacePtr<Suite> suite { Boss(), Suite::kDefaultIID })
            suite->HandleIntegratorSuiteMessage(message, theChange, subject, protocol, changedBy);
    }
    std::unique_ptr<ProtocolCollection> CreateObserverProtocolCollection() override
    {
        InterfacePtr<Suite> suite { Boss(), Suite::kDefaultIID };
        return suite ? suite->CreateObserverProtocolCollection() : nullptr;
    }
};

// The page items of a layout selection.
class ILayoutTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A2 };
    virtual bool16 HasPageItems() const = 0;
    // `option` 1 leaves out standoffs; the second argument is unused here.
    virtual UIDList GetItemList(int32 option, int32 second) const = 0;
};

// The range of a text selection; its end is -1 for "to the end of the story".
class ITextFocus : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A3 };
    // -1 when the focus is not set.
    virtual int32 GetStart() const = 0;
    virtual int32 GetEnd() const = 0;
    virtual int32 GetSpan() const = 0;
};

class ITextTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A4 };
    // References added; null when there is no text.
    virtual ITextModel* QueryTextModel() const = 0;
    virtual ITextFocus* QueryTextFocus() const = 0;
};

// A parcel is one place a story's text flows through (here: one text frame).
struct ParcelKey {
    int32 index = -1;
    bool IsValid() const { return index >= 0; }
    bool operator==(const ParcelKey&) const = default;
};

class ParcelIterator {
public:
    explicit ParcelIterator(int32 index) : m_index(index) { }
    ParcelKey operator*() const { return { m_index }; }
    ParcelIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    bool operator==(const ParcelIterator&) const = default;

private:
    int32 m_index;
};

class IParcelList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A5 };
    virtual ParcelKey GetLastParcelKey() const = 0;
    // From `first` up to and including `last`.
    virtual ParcelIterator begin(ParcelKey first) const = 0;
    virtual ParcelIterator end(ParcelKey last) const = 0;
    // The parcel's text frame (reference added), null for an invalid key.
    virtual ITextFrame* QueryParcelFrame(ParcelKey key) const = 0;
};

class ITextParcelList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A6 };
    // Invalid when no parcel holds `index`.
    virtual ParcelKey GetParcelContaining(int32 index) const = 0;
    // Reference added.
    virtual IParcelList* QueryParcelList() const = 0;
};

// On the text frame of text on a path.
class ITOPFrameData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F0A7 };
    virtual UID GetMainSplineItemUID() const = 0;
};

// Sent to the active selection's extensions after every command, undo and redo, as `message`
// with `messageID` kDocumentBroadcastProtocol.
class IDocumentBroadcastMsg {
public:
    virtual ~IDocumentBroadcastMsg() = default;
    virtual ICommand* GetCommand() const = 0;
};
inline constexpr PMIID kDocumentBroadcastProtocol { 0x2C62 };

// The fan-out over the listed concrete suites: each suite is asked through a function object,
// last listed first.
template <class Suite, class Result>
boost::function<Result(Suite*)> make_functor(Result (Suite::*operation)())
{
    return [operation](Suite* suite) { return (suite->*operation)(); };
}

template <class Suite, class Result, class Arg>
boost::function<Result(Suite*)> make_functor(Result (Suite::*operation)(Arg&), Arg& argument)
{
    return [operation, &argument](Suite* suite) { return (suite->*operation)(argument); };
}

// The first non-zero answer of the listed suites, last listed first; zero when none.
template <class Suite, class Result>
Result AnyCSBSupports(const boost::function<Result(Suite*)>& ask, const IPMUnknown* abstractSelection)
{
    InterfacePtr<IIntegratorTarget> target(abstractSelection);
    if (!target)
        return Result(0);
    const IIntegratorTarget::Suites suites = target->GetTarget(Suite::kDefaultIID);
    for (auto it = suites.rbegin(); it != suites.rend(); ++it) {
        const Result answer = ask(static_cast<Suite*>(it->get()));
        if (answer != Result(0))
            return answer;
    }
    return Result(0);
}

// Calls every listed suite, last listed first, and stops at the first error.
template <class Suite>
ErrorCode Process(const boost::function<ErrorCode(Suite*)>& run, const IPMUnknown* abstractSelection)
{
    InterfacePtr<IIntegratorTarget> target(abstractSelection);
    if (!target)
        return kSuccess;
    const IIntegratorTarget::Suites suites = target->GetTarget(Suite::kDefaultIID);
    for (auto it = suites.rbegin(); it != suites.rend(); ++it) {
        const ErrorCode status = run(static_cast<Suite*>(it->get()));
        if (status != kSuccess)
            return status;
    }
    return kSuccess;
}

#include "IDDocHelper.h"
#include "TrelvoID.h"
#include "selection_test_friend.h"
#include "suite_fixture.h"

#include <gmock/gmock.h>

namespace {

using Friend = IDComputeSelectionUtilsTestFriend;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

constexpr IDToolId G = kCorvantIDGeometryTool;
constexpr IDToolId T = kCorvantIDTextTool;

// Answers the closing signal after the plug-in's responder, noting the observers then left.
class ClosingRecorder final : public CResponder {
public:
    using CResponder::CResponder;
    // Static, so the test can read what the instance made by the model's factory saw.
    static inline std::vector<std::pair<uint32, uint32>> left;
    // The model document whose observers Respond copies; the test sets it before closing.
    static inline int32 doc = 0;
    void Respond(ISignalMgr*) override { left = standin::pagelayout::Model::Observers(doc); }
};

// Offers only the close-document signal, so the recorder paired with it answers closing alone.
class ClosingOnly final : public CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;
    void GetName(PMString*) override { }
    ServiceID GetServiceID() override { return kCloseDocSignalResponderService; }
};

class DocTracking : public SuiteFixture {
protected:
    void SetUp() override
    {
        SuiteFixture::SetUp();
        // Documents created after this registration get the observer; the fixture's doc was opened
        // before it, as the first test checks.
        Model::AddResponderService(Entry(kTrelvoDocServiceProviderImpl.Get()), Entry(kTrelvoDocResponderImpl.Get()));
        Model::AddDocumentImplementation(IID_ITRELVODOCOBSERVER, Entry(kTrelvoGenericDocObserverImpl.Get()));
        const ImplementationEntry& windowSwitch = Entry(kTrelvoWindowSwitchObserverImpl.Get());
        // The window-switch observer is added to the application boss by hand with the
        // implementation's create and destroy, then attached at once.
        Model::ApplicationBoss()->Add(IID_ITRELVOWINDOWSWITCHOBSERVER, windowSwitch.create(Model::ApplicationBoss()),
            windowSwitch.destroy);
        InterfacePtr<IObserver> observer { Model::ApplicationBoss(), IID_ITRELVOWINDOWSWITCHOBSERVER };
        observer->AutoAttach();
    }
    void TearDown() override
    {
        SuiteFixture::TearDown();
        Model::ApplicationBoss()->Remove(IID_ITRELVOWINDOWSWITCHOBSERVER);
    }

    // Not reference-added, as the list gives it.
    static IDocument* Document(int32 id)
    {
        InterfacePtr<IApplication> application { QueryHostApplication() };
        InterfacePtr<IDocumentList> list { application->QueryDocumentList() };
        // The list is assumed to hold documents in the model's order, so a position in
        // Model::Documents is the list index.
        for (const auto& [index, state] : Indexed()) {
            if (state == id)
                return list->GetNthDoc(index);
        }
        return nullptr;
    }
    static std::vector<std::pair<int32, int32>> Indexed()
    {
        std::vector<std::pair<int32, int32>> pairs;
        int32 index = 0;
        for (const auto& state : Model::Documents())
            pairs.emplace_back(index++, state.id);
        return pairs;
    }
    // For example docId, then the separator, then 2, for the entry of window 2.
    static PMString Key(const PMString& docId, int number)
    {
        PMString key(docId);
        key.Append(qvx::IDDocHelper::kWindowTitleSeparator);
        key.Append(PMString(std::to_string(number)));
        return key;
    }
    // The UIDs stored under the key in order, or none when the key is absent.
    static std::vector<UID> Stored(const PMString& key)
    {
        const auto it = Friend::Entries().find(key);
        std::vector<UID> uids;
        if (it != Friend::Entries().end()) {
            for (int32 i = 0; i < it->second.Length(); ++i)
                uids.push_back(it->second.At(i));
        }
        return uids;
    }
};

TEST_F(DocTracking, NewAndOpenedDocumentsCarryTheObserverUntilTheyClose)
{
    EXPECT_THAT(Model::Observers(doc), IsEmpty()) << "opened before the responder was there";
    const int32 created = Model::NewDocument();
    const int32 opened = Model::OpenDocument("/work/Brochure.pld");
    // Each new or opened document carries exactly one observer pair.
    EXPECT_THAT(Model::Observers(created), ElementsAre(Pair(0x110u, 0xC2D01u)));
    EXPECT_THAT(Model::Observers(opened), ElementsAre(Pair(0x110u, 0xC2D01u)));

    InterfacePtr<IObserver> observer { Document(opened), IID_ITRELVODOCOBSERVER };
    ASSERT_TRUE(observer);
    // Attaching a second time must not add another pair.
    observer->AutoAttach();
    EXPECT_THAT(Model::Observers(opened), ElementsAre(Pair(0x110u, 0xC2D01u))) << "attached once";

    // A second responder that answers the close signal after the plug-in's, so the recorder sees
    // what the plug-in left behind.
    Model::AddResponderService({ ImplementationID(1), [](IPMUnknown* b) -> IPMUnknown* { return new ClosingOnly(b); },
                                   [](IPMUnknown* p) { delete static_cast<ClosingOnly*>(p); }, sizeof(ClosingOnly) },
        { ImplementationID(2), [](IPMUnknown* b) -> IPMUnknown* { return new ClosingRecorder(b); },
            [](IPMUnknown* p) { delete static_cast<ClosingRecorder*>(p); }, sizeof(ClosingRecorder) });
    ClosingRecorder::doc = opened;
    // Seeded with a non-empty value, so an empty result proves Respond ran and found no observers.
    ClosingRecorder::left = { { 1, 1 } };
    // Drops the test's reference before the document closes.
    observer.reset();
    ASSERT_TRUE(Model::CloseDocument(opened));
    EXPECT_THAT(ClosingRecorder::left, IsEmpty());
}

TEST_F(DocTracking, WindowsOpeningAndClosingMoveTheStoredSelections)
{
    const int32 brochure = Model::OpenDocument("/work/Brochure.pld");
    const UID a = Add(ItemKind::GraphicFrame, { 400, 0 });
    const PMString docId = qvx::IDDocHelper(Document(brochure)).docId();
    Friend::SetWindowItems(docId, List({ a }));
    ASSERT_TRUE(Model::AddWindow(brochure));
    EXPECT_THAT(Stored(Key(docId, 2)), ElementsAre(a)) << "the first window became number 2";
    EXPECT_THAT(Stored(docId), IsEmpty());

    const UID b = Add(ItemKind::GraphicFrame, { 600, 0 });
    Friend::SetWindowItems(Key(docId, 1), List({ b }));
    Friend::SetAvailableTools({ T });
    // The running adjustment ends while T is still available, then the selection change follows;
    // the only remaining window's entry moves to the plain id.
    ASSERT_TRUE(Model::CloseWindow(brochure, 2));
    EXPECT_THAT(calls, ElementsAre("endAttributeAdjustment", "selectionChanged"));
    ASSERT_EQ(toolsAtEnd.size(), 1u);
    EXPECT_THAT(toolsAtEnd[0], ElementsAre(T));
    EXPECT_THAT(Stored(docId), ElementsAre(b)) << "window 2 closed; window 1 is the only one";
    EXPECT_THAT(Stored(Key(docId, 1)), IsEmpty());
    EXPECT_THAT(Stored(Key(docId, 2)), IsEmpty());
}

TEST_F(DocTracking, ClosingAWindowWhoseTitleEndsInNoDigitDropsThePlainEntry)
{
    // One window's title has no ":number", so its entry sits under the plain id and is dropped
    // when the window closes; only G stays available.
    const int32 report = Model::OpenDocument("/work/Poster.pld");
    const UID a = Add(ItemKind::GraphicFrame, { 400, 0 });
    const PMString docId = qvx::IDDocHelper(Document(report)).docId();
    Friend::SetWindowItems(docId, List({ a }));
    ASSERT_TRUE(Model::CloseWindow(report, 1));
    EXPECT_THAT(calls, ElementsAre("endAttributeAdjustment", "selectionChanged"));
    EXPECT_EQ(Friend::Entries().count(docId), 0u);
    EXPECT_THAT(Friend::U().availableToolIds(), ElementsAre(G));
}

TEST_F(DocTracking, ClosingADocumentDropsWhatItsWindowsStoredAndItsReopeningStartsAfresh)
{
    const UID frame = Add(ItemKind::GraphicFrame, { 400, 0 });
    const PMString reportWindow = qvx::IDDocHelper(Document(doc)).docId();
    Friend::SetWindowItems(reportWindow, List({ frame }));
    const int32 brochure = Model::OpenDocument("/work/Brochure.pld");
    const PMString docId = qvx::IDDocHelper(Document(brochure)).docId();
    ASSERT_TRUE(Model::AddWindow(brochure));
    Friend::SetWindowItems(docId, List({ frame }));
    Friend::SetWindowItems(Key(docId, 1), List({ frame }));
    Friend::SetWindowItems(Key(docId, 2), List({ frame }));
    Friend::SetCurrentWindow(Key(docId, 2));
    Friend::SetAvailableTools({ G, T });

    // Closing removes the entries of every window of this document, clears the current window and
    // empties the tools, while the other document's entry stays.
    ASSERT_TRUE(Model::CloseDocument(brochure));
    EXPECT_THAT(Friend::Entries(), ElementsAre(Pair(reportWindow, ::testing::_))) << "the other document's stay";
    EXPECT_TRUE(Friend::CurrentWindow().IsEmpty());
    EXPECT_THAT(Friend::U().availableToolIds(), IsEmpty());

    // The same path opened again is a new database: nothing of the closed one may be read.
    const int32 again = Model::OpenDocument("/work/Brochure.pld");
    const PMString againId = qvx::IDDocHelper(Document(again)).docId();
    EXPECT_EQ(againId, docId);
    Friend::SetCurrentWindow(againId);
    // Refreshing must not bring back T, which only the closed document's entries could have
    // offered.
    EXPECT_THAT(Friend::U().refreshAvailableToolIds(), ::testing::Not(::testing::Contains(T)));
    EXPECT_EQ(Friend::Entries().count(againId), 0u);
}

TEST_F(DocTracking, SwitchingDocumentsEndsTheAdjustmentThenReadsTheFrontWindowsItems)
{
    const UID frame = Add(ItemKind::GraphicFrame, { 400, 0 });
    const PMString reportWindow = qvx::IDDocHelper().frontWindowId();
    Friend::SetWindowItems(reportWindow, List({ frame }));
    // The new document comes to the front, and then doc is brought back.
    Model::NewDocument();
    Friend::SetAvailableTools({ T });
    calls.clear();
    ASSERT_TRUE(Model::BringToFront(doc));
    EXPECT_THAT(calls, ElementsAre("endAttributeAdjustment", "selectionChanged"));
    ASSERT_EQ(toolsAtEnd.size(), 1u);
    EXPECT_THAT(toolsAtEnd[0], ElementsAre(T));
    // The front window's stored frame leaves G available, its id becomes current, and the
    // navigation flow marks a move to another object.
    EXPECT_THAT(Friend::U().availableToolIds(), ElementsAre(G));
    EXPECT_EQ(Friend::CurrentWindow(), reportWindow);
    EXPECT_EQ(Friend::NavFlow(), qvx::IDComputeSelectionUtils::kSelectingAnotherObject);
}

TEST_F(DocTracking, AfterTheApplicationEndsNoFurtherUpdatesArrive)
{
    // Before quitting, the application holds two observer pairs; after Quit it holds none, and a
    // later switch calls nothing.
    EXPECT_THAT(Model::Observers(0), ElementsAre(Pair(0x103u, 0xC2D02u), Pair(0xE01u, 0xC2D02u)));
    Model::NewDocument();
    Model::Quit();
    EXPECT_THAT(Model::Observers(0), IsEmpty());
    calls.clear();
    ASSERT_TRUE(Model::BringToFront(doc));
    EXPECT_THAT(calls, IsEmpty());
}

}

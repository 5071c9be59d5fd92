/*
 * Tests the page layout model's document and window bookkeeping: window titles and their
 * numbering, untitled document names, the order of the front document, and the effect log that
 * toolbox calls leave. SetUp and TearDown both reset the shared model. The checks read the same
 * state through two routes, the model's own calls and the host interfaces.
 */
#include "standin/pagelayout.h"
#include "standin/pagelayout/model.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

namespace {

using standin::pagelayout::Model;

class PageLayoutModel : public ::testing::Test {
protected:
    void SetUp() override { Model::Reset(); }
    void TearDown() override { Model::Reset(); }

    // Returns the titles of the document with the given id, in the model's window order. An
    // unknown id gives an empty list.
    static std::vector<std::string> Titles(int32 doc)
    {
        std::vector<std::string> titles;
        for (const auto& d : Model::Documents()) {
            if (d.id == doc) {
                for (const auto& w : d.windows)
                    titles.push_back(w.title);
            }
        }
        return titles;
    }

    trelvo::test::TempEnvironment env;
};

TEST_F(PageLayoutModel, WindowTitlesFollowTheNumberingRules)
{
    const int32 doc = Model::OpenDocument("/a/Report.pld");
    EXPECT_EQ(Titles(doc), (std::vector<std::string> { "Report.pld @ 100%" }));
    Model::AddWindow(doc);
    Model::AddWindow(doc);
    Model::SetZoom(doc, 3, 150);
    // A lone window is titled "name @ zoom%". With two or more windows, each title gets ":n" for
    // its position.
    EXPECT_EQ(Titles(doc),
        (std::vector<std::string> { "Report.pld:1 @ 100%", "Report.pld:2 @ 100%", "Report.pld:3 @ 150%" }));
    // Numbers close up after a close. Closing window 1 of three turns the old 2 and 3 into 1 and
    // 2, so the 150% window becomes ":2".
    Model::CloseWindow(doc, 1);
    EXPECT_EQ(Titles(doc), (std::vector<std::string> { "Report.pld:1 @ 100%", "Report.pld:2 @ 150%" }));
    Model::CloseWindow(doc, 1);
    EXPECT_EQ(Titles(doc), (std::vector<std::string> { "Report.pld @ 150%" }));
    // Only one window is left, so index 2 does not exist and the close fails.
    EXPECT_FALSE(Model::CloseWindow(doc, 2));

    // The host's own windows carry the same titles.
    InterfacePtr<IWindowUtils> utils(static_cast<IWindowUtils*>(QueryHostUtility(IWindowUtils::kDefaultIID)));
    InterfacePtr<IDocument> front(Utils<ILayoutUIUtils>()->GetFrontDocument(), IDocument::kDefaultIID);
    InterfacePtr<IWindow> window(utils->QueryFrontWindow(GetDataBase(front.get()), IWindowUtils::kLayoutWindow));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetTitle().Text(), "Report.pld @ 150%");
}

TEST_F(PageLayoutModel, UntitledNumbersRiseAndAreNeverReused)
{
    const int32 first = Model::NewDocument();
    const std::string firstName = Model::Documents().front().name;
    Model::CloseDocument(first);
    Model::NewDocument();
    const std::string secondName = Model::Documents().front().name;
    EXPECT_NE(firstName, secondName);
    // The number follows the 9-character prefix, as in Untitled-1. The second name's number is one
    // higher even though the first document was closed.
    EXPECT_EQ(std::stoi(secondName.substr(9)), std::stoi(firstName.substr(9)) + 1);
}

TEST_F(PageLayoutModel, TheDocumentListKeepsTheFrontDocumentFirst)
{
    const int32 a = Model::OpenDocument("/a/A.pld");
    Model::OpenDocument("/a/B.pld");
    PMString name;
    Utils<ILayoutUIUtils>()->GetFrontDocument()->GetName(name);
    EXPECT_EQ(name.Text(), "B.pld");
    // Bringing A to the front makes it the front document again.
    Model::BringToFront(a);
    Utils<ILayoutUIUtils>()->GetFrontDocument()->GetName(name);
    EXPECT_EQ(name.Text(), "A.pld");
    InterfacePtr<IApplication> app(QueryHostApplication());
    InterfacePtr<IDocumentList> list(app->QueryDocumentList());
    EXPECT_EQ(list->GetDocCount(), 2);
    // The index is counted from 0, so 2 is past the two documents and gives null.
    EXPECT_EQ(list->GetNthDoc(2), nullptr);
}

TEST_F(PageLayoutModel, TheEffectLogRecordsNumberedOperationsSinceTheMark)
{
    Utils<IToolBoxUtilities> tools;
    EXPECT_EQ(tools->GetNumTools(), int32(Model::DefaultTools().size()));
    EXPECT_GE(tools->GetNumTools(), 20);
    // Mark starts the effect log afresh, and EffectsSinceMark returns only what came after it.
    Model::Mark();
    InterfacePtr<IToolInfo> tool(tools->QueryNthTool(2));
    EXPECT_EQ(tools->SetActiveTool(tool, kToolBoxBoss), kSuccess);
    EXPECT_EQ(tools->SetActiveTool(tool, ClassID(0x1234)), kFailure);
    // Both SetActiveTool calls leave effects, including the one refused for an unknown class, so a
    // failed call is still logged.
    EXPECT_EQ(Model::EffectsSinceMark(),
        (std::vector<standin::pagelayout::Effect> {
            { 0x19B, 10, "2" }, { 0x19B, 3, "Position 0x1D010" }, { 0x19B, 3, "Position 0x1234" } }));
    EXPECT_EQ(Model::ActiveTool(), 2);
}

}
